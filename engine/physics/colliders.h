#pragma once
// Collider shapes. A collider on an object with a RigidBody, or on a child of
// a body's object (without a body of its own), is part of that body's shape;
// otherwise it is static. Disabling the component removes the shape.
// Sizes are in the object's local units (scaled by its world scale).

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"

namespace tp {

class RigidBody;
namespace physics_detail {
struct ColliderRec;
}

class Collider : public Component {
public:
    enum class Kind { Box, Capsule, Sphere, Plane, Mesh };
    ~Collider() override;

    Kind kind() const { return kind_; }

    // A trigger reports overlaps (onTriggerBegin/Stay) and does not push.
    bool isTrigger() const { return trigger_; }
    void setTrigger(bool on);
    float friction() const { return friction_; }
    void setFriction(float f);
    float bounciness() const { return bounciness_; }
    void setBounciness(float b);
    // Offset of the shape's centre in the object's local space.
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c);

    // The body this collider belongs to (null when static).
    RigidBody* attachedRigidbody() const;

    void onEnable() override;
    void onDisable() override;

protected:
    explicit Collider(Kind k) : kind_(k) {}
    void shapeChanged();  // size edits take effect at the next step

    physics_detail::ColliderRec* rec_ = nullptr;

private:
    friend class PhysicsWorld;
    Kind kind_;
    bool trigger_ = false;
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;
    Vec3 center_;
};

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(Kind::Box) {}
    Vec3 size() const { return size_; }  // full edge lengths
    void setSize(Vec3 s);
    static void reflect(TypeBuilder<BoxCollider>& t);

private:
    Vec3 size_{1, 1, 1};
};

enum class CapsuleAxis { X = 0, Y = 1, Z = 2 };

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(Kind::Capsule) {}
    float radius() const { return radius_; }
    void setRadius(float r);
    // Total length along the axis, caps included (never less than 2·radius).
    float height() const { return height_; }
    void setHeight(float h);
    CapsuleAxis axis() const { return axis_; }
    void setAxis(CapsuleAxis a);
    static void reflect(TypeBuilder<CapsuleCollider>& t);

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    CapsuleAxis axis_ = CapsuleAxis::Y;
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(Kind::Sphere) {}
    float radius() const { return radius_; }
    void setRadius(float r);
    static void reflect(TypeBuilder<SphereCollider>& t);

private:
    float radius_ = 0.5f;
};

// An infinite static plane through the object's position, facing its up axis.
class PlaneCollider : public Collider {
public:
    PlaneCollider() : Collider(Kind::Plane) {}
};

// A static triangle mesh (local-space vertices, three indices per triangle).
class MeshCollider : public Collider {
public:
    MeshCollider() : Collider(Kind::Mesh) {}
    // Rejects (returns false, keeps the previous mesh) an index list that is not
    // whole triangles or that points past the vertices.
    bool setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }

private:
    std::vector<Vec3> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace tp
