#pragma once
// A simulated rigid body on a scene object. Colliders on the same object and on
// children without a body of their own form its shape. The body's pose is
// written back to the object after every fixed step; moving the object from
// code teleports the body, and a kinematic body follows its object.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"

namespace tp {

namespace physics_detail {
struct BodyRec;
}

enum class ForceMode {
    Force,           // N, spread over the whole fixed step (every substep)
    Acceleration,    // m/s², spread over the whole fixed step, mass ignored
    Impulse,         // N·s, applied at once
    VelocityChange,  // m/s, applied at once, mass ignored
};

class RigidBody : public Component {
public:
    RigidBody() = default;
    ~RigidBody() override;

    float mass() const { return mass_; }
    void setMass(float kg);

    // World-space linear velocity of the centre of mass and angular velocity (rad/s).
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    // Velocity of a world point moving with the body.
    Vec3 pointVelocity(Vec3 worldPoint) const;

    // Linear and angular drag (1/s): velocities decay as exp(-drag·t).
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float radPerSec);

    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool on);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    // Swept collision for small fast parts (leg capsules).
    bool continuousCollision() const { return ccd_; }
    void setContinuousCollision(bool on);
    // Bodies sharing a non-zero group never collide with each other (a chair's parts).
    int collisionGroup() const { return group_; }
    void setCollisionGroup(int group);

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);

    // Centre of mass (from the colliders' volumes) in world space and in the
    // object's local space.
    Vec3 worldCenterOfMass() const;
    Vec3 centerOfMass() const { return com_; }
    // Diagonal inertia about the centre of mass, in the object's axes.
    Vec3 inertiaTensor() const { return inertia_; }

    static void reflect(TypeBuilder<RigidBody>& t);

    void onEnable() override;
    void onDisable() override;

private:
    friend struct physics_detail::BodyRec;
    friend class PhysicsWorld;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 50.0f;
    bool kinematic_ = false;
    bool useGravity_ = true;
    bool ccd_ = false;
    int group_ = 0;
    // Values held while the body is not in a simulation (set before enabling).
    Vec3 velocity_, angularVelocity_;
    Vec3 com_, inertia_{1, 1, 1};
    // Continuous force and torque (world) gathered until the next fixed step.
    Vec3 force_, torque_;
    physics_detail::BodyRec* rec_ = nullptr;
};

}  // namespace tp
