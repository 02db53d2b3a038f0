#pragma once
// Position, rotation and scale of a scene object, local to its parent.

#include <cstdint>

#include "engine/core/math.h"

namespace tp {

class GameObject;
class PoseHistory;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Vec3 localPosition() const { return localPos_; }
    Quat localRotation() const { return localRot_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    Vec3 localEulerAngles() const { return localRot_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setPositionAndRotation(Vec3 p, Quat q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 right() const { return rotation() * Vec3::right(); }

    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    void rotate(Quat worldDelta) { setRotation(worldDelta * rotation()); }
    void lookAt(Vec3 worldTarget, Vec3 up = Vec3::up());

    Vec3 transformPoint(Vec3 local) const;       // local -> world
    Vec3 inverseTransformPoint(Vec3 world) const;  // world -> local
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }
    Mat4 localToWorld() const;

    // Bumped on every change of this transform or any ancestor's, so systems
    // that mirror world poses (physics, rendering) can tell a teleport.
    uint64_t worldVersion() const;

    GameObject& gameObject() const { return owner_; }

private:
    friend class GameObject;
    friend class PoseHistory;
    void changed();
    void ensureWorld() const;

    GameObject& owner_;
    Vec3 localPos_;
    Quat localRot_;
    Vec3 localScale_ = Vec3::one();
    uint64_t ownVersion_ = 1;
    // World pose cache, valid while cacheKey_ matches the parent chain's version sum.
    mutable uint64_t cacheKey_ = 0;
    mutable Vec3 worldPos_;
    mutable Quat worldRot_;
    mutable Vec3 worldScale_ = Vec3::one();
    // Where this transform sits in its world's pose history (-1: not in it).
    int32_t historySlot_ = -1;
    PoseHistory* history_ = nullptr;
};

}  // namespace tp
