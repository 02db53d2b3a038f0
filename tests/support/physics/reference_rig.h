#pragma once
// A four-legged, two-segment rig (a 2 kg seat box, eight 0.3 kg capsule
// segments, eight driven joints) on flat ground: the fixed scene that the
// benchmarks, soak runs and drive tests measure. Built twice: from components
// in a World, and on bare Bullet with the same bodies and joint rows, so the
// cost of the component layer can be measured against stepping Bullet alone.

#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

namespace tp {

class World;
class GameObject;
class RigidBody;
class ConfigurableJoint;

struct ReferenceRigParams {
    float seatMass = 2.0f;
    Vec3 seatSize{0.6f, 0.1f, 0.6f};
    float segmentMass = 0.3f;
    float segmentRadius = 0.03f;
    float segmentLength = 0.3f;  // capsule height, caps included
    float spring = 50000.0f;
    float damper = 10.0f;
    int legLayer = 9;  // the leg segments' layer (the seat stays on Default)
};

struct ReferenceRig {
    GameObject* root = nullptr;
    RigidBody* seat = nullptr;
    std::vector<RigidBody*> segments;        // leg k: 2k upper, 2k+1 lower
    std::vector<ConfigurableJoint*> joints;  // leg k: 2k hip, 2k+1 knee
};

// Builds one rig standing on the ground with its seat centre above `at`.
// Ground is not included (add a PlaneCollider).
ReferenceRig buildReferenceRig(World& world, Vec3 at, int collisionGroup,
                               const ReferenceRigParams& p = ReferenceRigParams());

// The same rigs on a bare Bullet world with a static plane: stepping only.
class RawBulletRigs {
public:
    RawBulletRigs(int rigCount, int substeps = PhysicsWorld::kDefaultSubsteps,
                  const ReferenceRigParams& p = ReferenceRigParams());
    ~RawBulletRigs();
    // Sets joint i of every rig to a target rotation.
    void setTarget(int joint, Quat target);
    void step(float dt = 0.02f);
    Vec3 seatPosition(int rig) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tp
