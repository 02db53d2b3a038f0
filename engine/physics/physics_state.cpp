// Snapshots of a world's simulation and the sync point they share.
#include <algorithm>
#include <map>

#include "engine/core/game_object.h"
#include "engine/physics/internal.h"

namespace tp {

using namespace physics_detail;

namespace {

// The nine basis values come first, row by row, and the origin last: row 1, column 2 lands at 1 *
// 3 + 2 = 5, and the origin at 9 to 11. unpack reads the same layout, so the two must change
// together.
PhysicsState::Pose pack(const btTransform& t) {
    PhysicsState::Pose p;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p[size_t(r * 3 + c)] = t.getBasis()[r][c];
    for (int k = 0; k < 3; ++k) p[size_t(9 + k)] = t.getOrigin()[k];
    return p;
}

// btMatrix3x3 takes its nine values in row order, as pack laid them out. The basis goes back as
// stored, with no detour through a quaternion and no renormalising, since either could change its
// low bits.
btTransform unpack(const PhysicsState::Pose& p) {
    btMatrix3x3 m(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
    return btTransform(m, btVector3(p[9], p[10], p[11]));
}

PhysicsState::Vector pack(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btVector3 unpack(const PhysicsState::Vector& v) { return {v[0], v[1], v[2]}; }

// The places in motions and drives are fixed by hand here and read back by number in the opposite
// overload. Swapping two entries on one side would hand, say, the Y drive's settings to Z without
// any error.
void copyLiveFields(const ConfigurableJoint& j, PhysicsState::Joint& s) {
    s.motions = {j.xMotion, j.yMotion, j.zMotion, j.angularXMotion, j.angularYMotion, j.angularZMotion};
    s.linearLimit = j.linearLimit;
    s.lowAngularXLimit = j.lowAngularXLimit;
    s.highAngularXLimit = j.highAngularXLimit;
    s.angularYLimit = j.angularYLimit;
    s.angularZLimit = j.angularZLimit;
    s.targetRotation = j.targetRotation;
    s.targetAngularVelocity = j.targetAngularVelocity;
    s.targetPosition = j.targetPosition;
    s.targetVelocity = j.targetVelocity;
    s.drives = {j.angularXDrive, j.angularYZDrive, j.xDrive, j.yDrive, j.zDrive};
    s.maxDriveSpeed = j.maxDriveSpeed;
}

// The argument types pick the direction: this one writes the snapshot into the joint. A field
// added to one overload but not to this one would keep the joint's present value after a restore.
void copyLiveFields(const PhysicsState::Joint& s, ConfigurableJoint& j) {
    j.xMotion = s.motions[0];
    j.yMotion = s.motions[1];
    j.zMotion = s.motions[2];
    j.angularXMotion = s.motions[3];
    j.angularYMotion = s.motions[4];
    j.angularZMotion = s.motions[5];
    j.linearLimit = s.linearLimit;
    j.lowAngularXLimit = s.lowAngularXLimit;
    j.highAngularXLimit = s.highAngularXLimit;
    j.angularYLimit = s.angularYLimit;
    j.angularZLimit = s.angularZLimit;
    j.targetRotation = s.targetRotation;
    j.targetAngularVelocity = s.targetAngularVelocity;
    j.targetPosition = s.targetPosition;
    j.targetVelocity = s.targetVelocity;
    j.angularXDrive = s.drives[0];
    j.angularYZDrive = s.drives[1];
    j.xDrive = s.drives[2];
    j.yDrive = s.drives[3];
    j.zDrive = s.drives[4];
    j.maxDriveSpeed = s.maxDriveSpeed;
}

// Quaternion parts go x, y, z, w, the order btQuaternion's constructor takes. The frames fill 0 to
// 7, anchorA 8 to 10 and anchorB 11 to 13, and unpackFrames relies on those places.
std::array<float, 14> packFrames(const JointRec& j) {
    return {j.frameA.x(), j.frameA.y(), j.frameA.z(), j.frameA.w(), j.frameB.x(), j.frameB.y(), j.frameB.z(),
            j.frameB.w(), j.anchorA.x(), j.anchorA.y(), j.anchorA.z(), j.anchorB.x(), j.anchorB.y(), j.anchorB.z()};
}

void unpackFrames(const std::array<float, 14>& f, JointRec& j) {
    j.frameA = btQuaternion(f[0], f[1], f[2], f[3]);
    j.frameB = btQuaternion(f[4], f[5], f[6], f[7]);
    j.anchorA = btVector3(f[8], f[9], f[10]);
    j.anchorB = btVector3(f[11], f[12], f[13]);
}

// Folds the kinds into one Vec3 so that resize can compare sizes with a single test; parts a kind
// doesn't use are zero. A capsule of radius 0.5 and height 2 gives {0.5, 2, 0}. Planes and meshes
// keep the default size.
PhysicsState::Shape shapeOf(const Collider& c) {
    PhysicsState::Shape s;
    s.kind = c.kind();
    switch (c.kind()) {
        case Collider::Kind::Box: s.size = static_cast<const BoxCollider&>(c).size(); break;
        case Collider::Kind::Sphere: s.size = {static_cast<const SphereCollider&>(c).radius(), 0, 0}; break;
        case Collider::Kind::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            s.size = {cap.radius(), cap.height(), 0};
            break;
        }
        default: break;
    }
    return s;
}

// Setters only where a size differs: each one marks the body for a resize.
void resize(Collider& c, const PhysicsState::Shape& s) {
    if (shapeOf(c).size == s.size) return;
    // The casts follow the live collider's kind, not the snapshot's, so the two must already
    // agree; restoreState checks that before it calls this.
    switch (c.kind()) {
        case Collider::Kind::Box: static_cast<BoxCollider&>(c).setSize(s.size); break;
        case Collider::Kind::Sphere: static_cast<SphereCollider&>(c).setRadius(s.size.x); break;
        case Collider::Kind::Capsule: {
            auto& cap = static_cast<CapsuleCollider&>(c);
            cap.setRadius(s.size.x);
            cap.setHeight(s.size.y);
            break;
        }
        default: break;
    }
}

const char* kindName(Collider::Kind k) {
    switch (k) {
        case Collider::Kind::Box: return "box";
        case Collider::Kind::Capsule: return "capsule";
        case Collider::Kind::Sphere: return "sphere";
        case Collider::Kind::Plane: return "plane";
        case Collider::Kind::Mesh: return "mesh";
    }
    return "?";
}

}  // namespace

// Last step of both saveState and restoreState. Whatever order objects joined the world in before,
// they leave it here and return in an order set by the record lists alone.
void PhysicsWorld::Impl::resetCaches() {
    dyn->dropPredictiveContacts();
    for (auto& j : joints)
        if (j->constraint) dyn->removeConstraint(j->constraint.get());
    // Bodies that were out of the world must stay out, so the ones to put back are noted before
    // they are removed.
    std::vector<BodyRec*> wereIn;
    for (auto& b : bodies)
        if (b->inWorld) {
            wereIn.push_back(b.get());
            removeBodyFromWorld(*b);
        }
    // inWorld is left set here, so the loop below can tell which of these objects to add again.
    for (auto& c : colliders)
        if (c->object && c->inWorld) dyn->removeCollisionObject(c->object.get());
    // With no proxies left this rewinds the tree, its ids and its update stages.
    broadphase->resetPool(dispatcher.get());
    // Bodies and colliders in creation order, constraints in theirs.
    size_t bi = 0, ci = 0;
    // A merge of two lists, each taken to be in ascending order already. Bodies with order 1 and 4
    // and colliders with 2 and 3 go in as body 1, colliders 2 and 3, body 4.
    while (bi < wereIn.size() || ci < colliders.size()) {
        // The tests for an exhausted list come first, so neither list is indexed past its end.
        bool body = ci == colliders.size() || (bi < wereIn.size() && wereIn[bi]->order < colliders[ci]->order);
        if (body) {
            addBodyToWorld(*wereIn[bi++]);
            continue;
        }
        // A collider with no object of its own, or one out of the world, still uses up its turn in
        // the merge but adds nothing.
        ColliderRec& c = *colliders[ci++];
        if (c.object && c.inWorld)
            dyn->addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }
    for (auto& j : joints)
        if (j->constraint) dyn->addConstraint(j->constraint.get(), !j->joint->enableCollision());
}

// This changes the world as well as reading it: pending work is synced, transforms are written
// and, once the snapshot is filled, the caches are rebuilt.
PhysicsState PhysicsWorld::saveState() {
    Impl& m = *impl_;
    m.sync();
    // Must come before the body loop, which reads local poses from the transforms; otherwise a
    // dynamic object's saved local pose could lag behind its body.
    m.writeDynamicPoses();
    PhysicsState s;
    s.steps = steps_;
    for (auto& c : m.colliders) s.colliders.push_back(shapeOf(*c->collider));
    for (auto& up : m.bodies) {
        BodyRec& b = *up;
        PhysicsState::Body out;
        out.path = b.gameObject().path();
        btRigidBody& body = *b.body;  // sync() built every body
        out.pose = pack(body.getCenterOfMassTransform());
        out.interpolationPose = pack(body.getInterpolationWorldTransform());
        out.linear = pack(body.getLinearVelocity());
        out.angular = pack(body.getAngularVelocity());
        out.interpolationLinear = pack(body.getInterpolationLinearVelocity());
        out.interpolationAngular = pack(body.getInterpolationAngularVelocity());
        out.force = b.rb->force_;
        out.torque = b.rb->torque_;
        out.gliding = b.kinematicMove;
        // The end points matter only during a glide. Otherwise they stay zero in the snapshot, and
        // the encoder leaves them out.
        if (b.kinematicMove) {
            out.glideFrom = pack(b.kinStart);
            out.glideTo = pack(b.kinEnd);
        }
        out.localPosition = b.gameObject().transform().localPosition();
        out.localRotation = b.gameObject().transform().localRotation();
        s.bodies.push_back(std::move(out));
    }
    for (auto& up : m.joints) {
        JointRec& j = *up;
        PhysicsState::Joint out;
        out.path = j.joint->gameObject().path();
        // A joint without a constraint still gets an entry, so indices match the joint list; its
        // frames stay zero.
        out.simulated = j.constraint != nullptr;
        if (out.simulated) out.frames = packFrames(j);
        copyLiveFields(*j.joint, out);
        s.joints.push_back(std::move(out));
    }
    // prevKeys identifies colliders by slot key, while the snapshot needs numbers that hold in
    // another world. This maps each key to the collider's place in the creation-order list.
    std::map<uint64_t, uint32_t> index;
    for (size_t i = 0; i < m.colliders.size(); ++i) index[slotKey(m.colliders[i]->collider)] = uint32_t(i);
    for (const PairKey& k : m.prevKeys) {
        auto a = index.find(k.first), b = index.find(k.second);
        // A pair is dropped when either of its colliders is no longer in the list.
        if (a != index.end() && b != index.end()) s.touching.emplace_back(a->second, b->second);
    }
    // The order in which prevKeys yields pairs need not follow the indices. Sorting makes the list
    // depend on the pairs alone: (3, 4), (0, 7) becomes (0, 7), (3, 4).
    std::sort(s.touching.begin(), s.touching.end());
    m.resetCaches();
    return s;
}

// Runs in two halves: compare the snapshot with the world, then write it in. A mismatch returns
// false with error filled in, having done no more than the sync; on success error is left alone.
bool PhysicsWorld::restoreState(const PhysicsState& s, std::string& error) {
    Impl& m = *impl_;
    m.sync();
    // Everything is checked before anything changes.
    if (s.bodies.size() != m.bodies.size()) {
        error = "the snapshot has " + std::to_string(s.bodies.size()) + " bodies, this world " +
                std::to_string(m.bodies.size());
        return false;
    }
    if (s.joints.size() != m.joints.size()) {
        error = "the snapshot has " + std::to_string(s.joints.size()) + " joints, this world " +
                std::to_string(m.joints.size());
        return false;
    }
    if (s.colliders.size() != m.colliders.size()) {
        error = "the snapshot has " + std::to_string(s.colliders.size()) + " colliders, this world " +
                std::to_string(m.colliders.size());
        return false;
    }
    // The counts were compared first, so one index is valid in both lists from here on.
    for (size_t i = 0; i < s.colliders.size(); ++i) {
        const Collider& c = *m.colliders[i]->collider;
        if (c.kind() != s.colliders[i].kind) {
            error = "collider " + std::to_string(i) + " on '" + c.gameObject().path() + "' is a " + kindName(c.kind()) +
                    " here but a " + kindName(s.colliders[i].kind) + " in the snapshot";
            return false;
        }
    }
    for (size_t i = 0; i < s.bodies.size(); ++i) {
        // Paths are compared at the same index, so the same objects created in another order are
        // refused too.
        std::string here = m.bodies[i]->gameObject().path();
        if (here != s.bodies[i].path) {
            error = "body " + std::to_string(i) + " is on '" + here + "' here but on '" + s.bodies[i].path +
                    "' in the snapshot";
            return false;
        }
    }
    for (size_t i = 0; i < s.joints.size(); ++i) {
        const JointRec& j = *m.joints[i];
        std::string here = j.joint->gameObject().path();
        if (here != s.joints[i].path) {
            error = "joint " + std::to_string(i) + " is on '" + here + "' here but on '" + s.joints[i].path +
                    "' in the snapshot";
            return false;
        }
        // Frames can be put back only into a built constraint, and a constraint present on one
        // side alone would make the following steps differ.
        if ((j.constraint != nullptr) != s.joints[i].simulated) {
            error = "joint " + std::to_string(i) + " on '" + here + "' is " + (j.constraint ? "" : "not ") +
                    "simulated here but " + (s.joints[i].simulated ? "" : "not ") + "in the snapshot";
            return false;
        }
    }
    for (const auto& [a, b] : s.touching)
        if (a >= m.colliders.size() || b >= m.colliders.size()) {
            error = "the snapshot names a collider past this world's " + std::to_string(m.colliders.size());
            return false;
        }

    for (size_t i = 0; i < s.colliders.size(); ++i) resize(*m.colliders[i]->collider, s.colliders[i]);
    // Applies the new sizes before any pose or velocity is written, so the state below lands on
    // bodies that already have their final shape.
    m.sync();
    for (size_t i = 0; i < s.bodies.size(); ++i) {
        const PhysicsState::Body& in = s.bodies[i];
        BodyRec& b = *m.bodies[i];
        btRigidBody& body = *b.body;
        // Must precede the other setters: Bullet's setCenterOfMassTransform also overwrites the
        // interpolation pose and both interpolation velocities. Called later, it would wipe out
        // the restored ones.
        body.setCenterOfMassTransform(unpack(in.pose));
        body.setInterpolationWorldTransform(unpack(in.interpolationPose));
        body.setLinearVelocity(unpack(in.linear));
        body.setAngularVelocity(unpack(in.angular));
        body.setInterpolationLinearVelocity(unpack(in.interpolationLinear));
        body.setInterpolationAngularVelocity(unpack(in.interpolationAngular));
        b.rb->force_ = in.force;
        b.rb->torque_ = in.torque;
        b.kinematicMove = in.gliding;
        if (in.gliding) {
            b.kinStart = unpack(in.glideFrom);
            b.kinEnd = unpack(in.glideTo);
        }
        // Only kinematic objects take the saved local pose; dynamic ones get their transforms from
        // their bodies in writeDynamicPoses below.
        if (b.rb->isKinematic()) {
            Transform& t = b.gameObject().transform();
            t.setLocalPosition(in.localPosition);
            t.setLocalRotation(in.localRotation);
        }
    }
    for (size_t i = 0; i < s.joints.size(); ++i) {
        JointRec& j = *m.joints[i];
        copyLiveFields(s.joints[i], *j.joint);
        if (j.constraint) unpackFrames(s.joints[i].frames, j);
    }
    // The index pairs are turned back into keys for this world's own colliders. Without the clear,
    // pairs touching before the restore would remain and be taken for contacts of the restored
    // step.
    m.prevKeys.clear();
    for (const auto& [a, b] : s.touching) m.prevKeys.insert(pairKey(m.colliders[a]->collider, m.colliders[b]->collider));
    // Triggers riding on bodies follow them, as after a step.
    for (auto& b : m.bodies) b->moveTriggers();
    m.writeDynamicPoses();
    steps_ = s.steps;
    // Comes last so that objects re-enter the broadphase at their restored poses.
    m.resetCaches();
    return true;
}

}  // namespace tp
