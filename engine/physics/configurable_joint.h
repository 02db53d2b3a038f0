#pragma once
// A joint between the body on this object and a connected body (or the world),
// with per-axis motion (locked, limited, free) and implicit, force-limited
// spring-damper drives toward a target rotation, position and velocity.
//
// Joint space: x = axis, y = secondaryAxis (made orthogonal), z = x × y, at the
// anchor. The rest orientation is the bodies' relative pose when the joint is
// built; targetRotation is relative to it, in joint space. The X drive acts on
// the twist about the joint's x axis, the YZ drive on the remaining swing.
// Every drive row: force = spring·(target − position) + damper·(target
// velocity − velocity), capped at maximumForce, integrated implicitly.
//
// The public drive, target, limit and motion fields are read every substep and
// may be changed at any time. Anchors, axes and the connected body are set
// through the setters (the joint is rebuilt at the next step).

#include <cfloat>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"

namespace tp {

class RigidBody;
namespace physics_detail {
struct JointRec;
}

enum class JointMotion { Locked = 0, Limited = 1, Free = 2 };

struct JointDrive {
    float positionSpring = 0;      // N/m or N·m/rad
    float positionDamper = 0;      // N·s/m or N·m·s/rad
    float maximumForce = FLT_MAX;  // N or N·m
    bool operator==(const JointDrive&) const = default;
};

struct SoftJointLimit {
    float limit = 0;            // metres (linear) or degrees (angular)
    float bounciness = 0;       // 0..1
    float contactDistance = 0;  // kept for scene data; limits are always watched
    bool operator==(const SoftJointLimit&) const = default;
};

class ConfigurableJoint : public Component {
public:
    ConfigurableJoint() = default;
    ~ConfigurableJoint() override;

    // --- structure (rebuilds the joint) ---
    RigidBody* connectedBody() const;
    void setConnectedBody(RigidBody* body);  // null: the world
    Vec3 anchor() const { return anchor_; }  // this object's local space
    void setAnchor(Vec3 a);
    // The connected body's local space (world space without one). With
    // autoConfigureConnectedAnchor it is taken from the current pose at build.
    Vec3 connectedAnchor() const { return connectedAnchor_; }
    void setConnectedAnchor(Vec3 a);
    bool autoConfigureConnectedAnchor() const { return autoConnectedAnchor_; }
    void setAutoConfigureConnectedAnchor(bool on);
    Vec3 axis() const { return axis_; }
    void setAxis(Vec3 a);
    Vec3 secondaryAxis() const { return secondaryAxis_; }
    void setSecondaryAxis(Vec3 a);
    // Connected bodies collide with each other only when set.
    bool enableCollision() const { return enableCollision_; }
    void setEnableCollision(bool on);

    // --- live fields ---
    JointMotion xMotion = JointMotion::Locked;
    JointMotion yMotion = JointMotion::Locked;
    JointMotion zMotion = JointMotion::Locked;
    JointMotion angularXMotion = JointMotion::Free;
    JointMotion angularYMotion = JointMotion::Free;
    JointMotion angularZMotion = JointMotion::Free;

    // Distance limit of every Limited linear axis.
    SoftJointLimit linearLimit;
    // Angular limits in degrees: X twist between low and high, Y and Z swing ±limit.
    SoftJointLimit lowAngularXLimit{-180, 0, 0};
    SoftJointLimit highAngularXLimit{180, 0, 0};
    SoftJointLimit angularYLimit{180, 0, 0};
    SoftJointLimit angularZLimit{180, 0, 0};

    Quat targetRotation;          // joint space, relative to the rest orientation
    Vec3 targetAngularVelocity;   // rad/s, joint space
    Vec3 targetPosition;          // metres, joint space, anchor relative to the connected anchor
    Vec3 targetVelocity;          // m/s, joint space

    JointDrive angularXDrive;
    JointDrive angularYZDrive;
    JointDrive xDrive, yDrive, zDrive;

    // Cap on the joint speed a position spring may command (rad/s, and m/s for
    // linear drives). Stiff drives would otherwise reach their target within a
    // substep at speeds that launch light parts.
    float maxDriveSpeed = 20.0f;

    // --- world-space reads ---
    Vec3 worldAnchor() const;            // the joint's position on this body
    Vec3 worldConnectedAnchor() const;   // the matching point on the connected side
    float stretch() const { return distance(worldAnchor(), worldConnectedAnchor()); }
    // Current rotation relative to the rest orientation, in joint space (what
    // targetRotation is compared against).
    Quat currentRotation() const;
    // Current offset of the anchor from the connected anchor, in joint space.
    Vec3 currentPosition() const;
    // Whether the joint is built and simulating.
    bool isSimulated() const;

    static void reflect(TypeBuilder<ConfigurableJoint>& t);

    void onEnable() override;
    void onDisable() override;

private:
    friend struct physics_detail::JointRec;
    friend class PhysicsWorld;
    void structureChanged();
    Ref<RigidBody> connectedBody_;
    Vec3 anchor_;
    Vec3 connectedAnchor_;
    bool autoConnectedAnchor_ = true;
    Vec3 axis_{1, 0, 0};
    Vec3 secondaryAxis_{0, 1, 0};
    bool enableCollision_ = false;
    physics_detail::JointRec* rec_ = nullptr;
};

}  // namespace tp
