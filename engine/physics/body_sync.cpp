// Poses in and out: scene changes brought into the simulation before a step
// (new parts, moved objects, kinematic targets) and body poses written back
// to their objects after it.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/internal.h"

namespace tp {

using namespace physics_detail;

// The pose takes rotation and position but no scale: scale is baked into the shapes by buildShape.
// Its origin is the object's position, not the centre of mass.
btTransform BodyRec::frame() const {
    const Transform& t = rb->gameObject().transform();
    return btTransform(bt(t.rotation()), bt(t.position()));
}

// Bullet's body transform sits at the centre of mass, so stepping back by com in body space gives
// the object's origin. With com (0, 1, 0) and an unrotated body at (0, 5, 0), the result is (0, 4,
// 0).
btTransform BodyRec::simulatedFrame() const {
    return body->getCenterOfMassTransform() * btTransform(btQuaternion::getIdentity(), -bt(com));
}

// Triggers are placed from the simulated pose, not the object's transform, which keeps its old
// value until the poses are written back.
void BodyRec::moveTriggers() const {
    if (triggers.empty()) return;
    btTransform f = simulatedFrame();
    for (ColliderRec* t : triggers)
        if (t->object) t->object->setWorldTransform(f * t->rel);
}

// Order matters: ownership is settled first because the shape pass reads each body's solids and
// the last loop skips colliders that have an owner. Poses come last, so they apply to the shapes
// as they now are.
void PhysicsWorld::Impl::sync() {
    if (ownershipDirty) resolveOwnership();
    if (anyShapeDirty) {
        for (auto& b : bodies) {
            bool dirty = b->shapeDirty;
            for (ColliderRec* c : b->solids) dirty = dirty || c->shapeDirty;
            // Size edits (a box's length every frame) keep the body and its contacts.
            if (dirty && !resizeInPlace(*b)) rebuildBody(*b);
        }
        for (auto& c : colliders)
            if (c->shapeDirty) {
                // buildShape rescales boxes, spheres and capsules in place. An unchanged pointer
                // means the collision object still holds the right shape and only its bounds are
                // stale; a new one has to go through updateStandalone.
                btCollisionShape* before = c->shape.get();
                buildShape(*c);
                if (c->object && c->inWorld && c->shape.get() == before) dyn->updateSingleAabb(c->object.get());
                else updateStandalone(*c);
            }
        // Replaced shapes are freed only here, after both loops, because a collision object may
        // point at its old shape until it has been given the new one.
        graveyard.clear();
        anyShapeDirty = false;
    }
    if (anyJointDirty) {
        anyJointDirty = false;
        for (auto& j : joints)
            if (j->dirty) buildJoint(*j);
    }
    // Objects moved from code: teleport bodies, kinematic ones glide there.
    for (auto& up : bodies) {
        BodyRec& b = *up;
        if (!b.body) continue;
        // Parts on child objects moved relative to the body: its shape is rebuilt.
        if (b.compound) {
            btTransform inv;
            bool haveInv = false;
            for (ColliderRec* c : b.solids) {
                if (&c->collider->gameObject() == &b.gameObject()) continue;
                if (!haveInv) {
                    inv = b.frame().inverse();
                    haveInv = true;
                }
                btTransform rel = inv * colliderFrame(*c);
                // The limits are 1e-5 units of distance and about 0.16 degrees of turn. The dot
                // product is taken as an absolute value because q and -q are the same rotation.
                if ((rel.getOrigin() - c->rel.getOrigin()).length2() > 1e-10f ||
                    std::fabs(std::fabs(rel.getRotation().dot(c->rel.getRotation())) - 1) > 1e-6f) {
                    rebuildBody(b);
                    graveyard.clear();
                    break;
                }
            }
        }
        const Transform& t = b.gameObject().transform();
        uint64_t v = t.worldVersion();
        GameObject& go = b.gameObject();
        // These settings are polled against cached copies, before the version test below, since
        // changing them need not move the object.
        if (go.layer() != b.filterLayer || b.rb->collisionGroup() != b.filterGroup ||
            b.rb->isKinematic() != b.filterKinematic) {
            if (b.rb->isKinematic() != b.filterKinematic) refreshBodyFlags(b);
            b.filterLayer = go.layer();
            b.filterGroup = b.rb->collisionGroup();
            refreshPairs(b.body.get());
        }
        // An equal version means the transform has not changed since the last sync or write-back,
        // so the simulated pose stands.
        if (v == b.version) continue;
        b.version = v;
        // The inverse of simulatedFrame: from the object's origin out to the centre of mass.
        btTransform target = b.frame() * btTransform(btQuaternion::getIdentity(), bt(b.com));
        if (b.rb->isKinematic()) {
            btTransform cur = b.body->getCenterOfMassTransform();
            // A kinematic target less than 1 unit away becomes a glide from kinStart to kinEnd;
            // one further off is a teleport. Moving 0.4 glides, moving 3 jumps. Only distance
            // counts, so a large turn on the spot still glides.
            if ((target.getOrigin() - cur.getOrigin()).length() < 1.0f) {
                b.kinematicMove = true;
                b.kinStart = cur;
                b.kinEnd = target;
                continue;
            }
        }
        b.body->setCenterOfMassTransform(target);
        b.body->setInterpolationWorldTransform(target);
        b.kinematicMove = false;
    }
    for (auto& up : colliders) {
        ColliderRec& c = *up;
        if (!c.object || c.owner) continue;
        const Transform& t = c.collider->gameObject().transform();
        if (c.collider->gameObject().layer() != c.filterLayer) {
            c.filterLayer = c.collider->gameObject().layer();
            refreshPairs(c.object.get());
        }
        uint64_t v = t.worldVersion();
        if (v == c.version) continue;
        c.version = v;
        // Scale is part of the shape, so a new scale needs buildShape, while a plain move only
        // needs a new transform and bounds.
        if (c.shapeScale != t.lossyScale()) {
            buildShape(c);
            updateStandalone(c);
            continue;
        }
        c.object->setWorldTransform(colliderFrame(c));
        dyn->updateSingleAabb(c.object.get());
    }
}

void PhysicsWorld::Impl::sortWriteOrder() {
    writeOrder.clear();
    for (auto& b : bodies) writeOrder.push_back(b.get());
    // The stable sort keeps bodies of equal depth in the order of the bodies list.
    std::stable_sort(writeOrder.begin(), writeOrder.end(), [](BodyRec* x, BodyRec* y) { return x->depth < y->depth; });
}

void PhysicsWorld::Impl::writeBack() {
    for (auto& b : bodies) {
        if (!b->body || !b->inWorld || !b->rb->isKinematic() || !b->kinematicMove) continue;
        // The glide is over, so its velocity is cleared; otherwise a body whose target stays put
        // would still count as moving in the next step.
        b->body->setLinearVelocity(btVector3(0, 0, 0));
        b->body->setAngularVelocity(btVector3(0, 0, 0));
        b->kinematicMove = false;
    }
    writeDynamicPoses();
}

void PhysicsWorld::Impl::writeDynamicPoses() {
    // Parents first so children land where they belong.
    if (writeOrder.size() != bodies.size()) sortWriteOrder();
    for (BodyRec* b : writeOrder) {
        if (!b->body || !b->inWorld || b->rb->isKinematic()) continue;
        btTransform f = b->simulatedFrame();
        b->gameObject().transform().setPositionAndRotation(tp3(f.getOrigin()), tpq(f.getRotation()));
    }
    // Versions are taken in a second loop, after the last pose is written, so that the next sync
    // does not mistake these writes for moves made from code.
    for (auto& b : bodies) b->version = b->gameObject().transform().worldVersion();
}

}  // namespace tp
