#pragma once
// Snapshots of physics bodies. The host lists its moving bodies (seats, leg
// segments, balls, pucks, boards) in an order both sides agree on and reads
// their poses each send tick; a client lists its copies of the same bodies
// and shows the poses it interpolated by placing their objects. Client
// copies are kinematic: they are never simulated, and local bodies still
// collide with them where the host has them.

#include <vector>

#include "engine/core/handle.h"
#include "engine/net/snapshot_layout.h"
#include "engine/physics/rigid_body.h"

namespace tp {

class SnapshotBodySet {
public:
    // `bodies` in snapshot order. A body whose object carries a joint to an
    // earlier body of the list with every linear axis locked is sent jointed
    // (its rotation only), with the joint's anchors; the others are free.
    // Joints must be built (the world's physics synced) so their connected
    // anchors are known. layout().valid() tells whether the list was usable.
    SnapshotBodySet(const std::vector<RigidBody*>& bodies, Vec3 arenaMin, Vec3 arenaMax);

    const SnapshotLayout& layout() const { return layout_; }
    size_t size() const { return bodies_.size(); }

    // Host: every body's world pose; a body destroyed since gives a non-finite
    // pose, so the snapshot keeps its last one.
    void readPoses(BodyPose* out) const;
    // Client: makes every body kinematic (from the start, so copies never
    // fall before the first snapshot), and places the shown ones.
    void makeKinematic();
    void showPoses(const BodyPose* poses, const uint8_t* shown);

private:
    std::vector<Ref<RigidBody>> bodies_;
    SnapshotLayout layout_;
};

}  // namespace tp
