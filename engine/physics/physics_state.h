#pragma once
// A snapshot of one world's simulation, for replays, rewinds and late joiners:
// every body's pose and velocities (bit for bit, as Bullet holds them), every
// joint's live fields (targets, drives, limits, motions) and built frames, and
// which collider pairs were touching (so contact begin/stay continue right),
// and the colliders' sizes (games resize parts as they move).
//
// Bullet's step also depends on caches a snapshot cannot carry: persistent
// contact manifolds with their warm-start impulses, the broadphase tree and
// the order of its pair cache, the order of bodies and constraints in the
// world. Saving and restoring therefore share one sync point: both rebuild
// those caches the same way (every constraint and collision object removed,
// the broadphase emptied, all re-added in creation order, contacts found
// afresh). So a world that saves and steps on is bit-identical to one that
// restores the snapshot and steps; saving itself drops the warm start once,
// which nudges the live run compared with not saving at all. For the same
// reason, the poses of objects with dynamic bodies are written from their
// bodies at that point.
//
// Not part of the snapshot: settings (gravity, substeps, iterations, layers,
// ignored pairs) and the rest of the scene's structure (objects, collider
// kinds and centres, masses, kinematic switches), which must already match.
// Kinematic objects get their saved local pose back.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"

namespace tp {

struct PhysicsState {
    // Rigid transforms as Bullet stores them: basis rows, then the origin.
    using Pose = std::array<float, 12>;
    using Vector = std::array<float, 3>;

    struct Body {
        std::string path;  // the object's, checked on restore
        Pose pose{}, interpolationPose{};  // centre of mass
        Vector linear{}, angular{}, interpolationLinear{}, interpolationAngular{};
        Vec3 force, torque;  // continuous, gathered for the next step
        // A kinematic body's glide toward its moved object, and the object's local pose.
        bool gliding = false;
        Pose glideFrom{}, glideTo{};
        Vec3 localPosition;
        Quat localRotation;
    };

    struct Joint {
        std::string path;
        bool simulated = false;
        // Built frames: rest rotations in each body frame, anchors (x y z w, x y z w, x y z, x y z).
        std::array<float, 14> frames{};
        std::array<JointMotion, 6> motions{};  // x y z, angular x y z
        SoftJointLimit linearLimit, lowAngularXLimit, highAngularXLimit, angularYLimit, angularZLimit;
        Quat targetRotation;
        Vec3 targetAngularVelocity, targetPosition, targetVelocity;
        std::array<JointDrive, 5> drives{};  // angular X, angular YZ, x, y, z
        float maxDriveSpeed = 0;
    };

    struct Shape {
        Collider::Kind kind = Collider::Kind::Box;
        Vec3 size;  // box: its size; sphere: radius; capsule: radius, height
    };

    std::vector<Body> bodies;     // creation order
    std::vector<Joint> joints;    // creation order
    std::vector<Shape> colliders; // creation order
    // Colliders (by creation index) touching after the last step.
    std::vector<std::pair<uint32_t, uint32_t>> touching;
    uint64_t steps = 0;
};

// The snapshot as bytes, to send to a late joiner or keep with a replay:
// magic, version, the fields in order (little-endian, floats bit for bit),
// then a checksum of everything before it.
std::vector<uint8_t> encodePhysicsState(const PhysicsState& state);
// Rejects anything truncated, damaged, of another version or out of range
// with a clear error and leaves `out` untouched; never allocates beyond what
// the remaining bytes could hold.
bool decodePhysicsState(const uint8_t* data, size_t size, PhysicsState& out, std::string& error);

}  // namespace tp
