/*
 * Ties live rigid bodies to the snapshot layout. Construction derives the layout from the joints
 * once, and bodies_ keeps the same order, so an index means the same body in the layout, in
 * readPoses() and in showPoses(). Bodies are held through handles and tested at each use, because
 * one may be destroyed while the set exists.
 */
#include "engine/net/snapshot_physics.h"

#include <limits>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/physics/configurable_joint.h"

namespace tp {

namespace {

// If an axis could move, the body could shift along it and its position would no longer follow
// from the anchors.
bool linearLocked(const ConfigurableJoint& j) {
    return j.xMotion == JointMotion::Locked && j.yMotion == JointMotion::Locked && j.zMotion == JointMotion::Locked;
}

std::vector<SnapshotBody> describe(const std::vector<RigidBody*>& bodies) {
    std::unordered_map<const RigidBody*, uint32_t> index;
    std::vector<SnapshotBody> out(bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i) {
        RigidBody* b = bodies[i];
        // A null entry stays as a default free body, so later indices still match the list.
        if (!b) continue;
        for (ConfigurableJoint* j : b->gameObject().getComponents<ConfigurableJoint>()) {
            RigidBody* parent = j->connectedBody();
            auto it = parent ? index.find(parent) : index.end();
            // Passes over joints to nothing, to a body outside the list or to a later one; the
            // first joint that qualifies decides.
            if (it == index.end() || !linearLocked(*j)) continue;
            SnapshotBody& d = out[i];
            d.kind = SnapshotBodyKind::Jointed;
            d.parent = it->second;
            // Anchors are in each object's scaled local space; poses carry no scale.
            d.parentAnchor = j->connectedAnchor().scaled(parent->transform().lossyScale());
            d.anchor = j->anchor().scaled(b->transform().lossyScale());
            break;
        }
        // Added after the body's own joints are examined, so the lookup above finds only earlier
        // bodies.
        index.emplace(b, uint32_t(i));
    }
    return out;
}

}  // namespace

SnapshotBodySet::SnapshotBodySet(const std::vector<RigidBody*>& bodies, Vec3 arenaMin, Vec3 arenaMax)
    : bodies_(bodies.begin(), bodies.end()), layout_(describe(bodies), arenaMin, arenaMax) {}

void SnapshotBodySet::readPoses(BodyPose* out) const {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    for (size_t i = 0; i < bodies_.size(); ++i) {
        if (RigidBody* b = bodies_[i].get()) {
            out[i] = {b->transform().position(), b->transform().rotation()};
        } else {
            out[i] = {{nan, nan, nan}, Quat::identity()};
        }
    }
}

void SnapshotBodySet::makeKinematic() {
    for (const Ref<RigidBody>& r : bodies_)
        if (RigidBody* b = r.get(); b && !b->isKinematic()) b->setKinematic(true);
}

void SnapshotBodySet::showPoses(const BodyPose* poses, const uint8_t* shown) {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        RigidBody* b = bodies_[i].get();
        if (!b) continue;
        if (!b->isKinematic()) b->setKinematic(true);
        // A hidden body is left where it stands.
        if (shown[i]) b->transform().setPositionAndRotation(poses[i].position, poses[i].rotation);
    }
}

}  // namespace tp
