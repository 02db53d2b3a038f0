// Contacts and triggers: the combine rules, the speculative margin, which
// pairs may touch (layers, groups, ignored pairs), and the begin/stay reports.
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/internal.h"

namespace tp {

using namespace physics_detail;

namespace {

// Friction and bounciness of two touching colliders: the average, as level
// designers expect from the values they type (Bullet's default is the product).
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    // Friction 0.2 against 0.8 gives 0.5, where the product would give 0.16.
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    // One bouncy side is enough: 0.8 against 0 gives 0.4, so a pair is free of bounce only when
    // both values are zero.
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

}  // namespace

void physics_detail::installCombineRules() {
    gCalculateCombinedFrictionCallback = &averageFriction;
    gCalculateCombinedRestitutionCallback = &averageRestitution;
}

btPersistentManifold* Dispatcher::getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) {
    btPersistentManifold* m = btCollisionDispatcher::getNewManifold(b0, b1);
    // Both must be zero, since the averaged restitution is positive as soon as one side bounces.
    // The max only ever widens the threshold Bullet chose.
    if (b0->getRestitution() <= 0 && b1->getRestitution() <= 0)
        m->setContactBreakingThreshold(std::max(m->getContactBreakingThreshold(), kSpeculative));
    return m;
}

// --- which pairs touch

BodyRec* PhysicsWorld::Impl::bodyOfObject(const btCollisionObject* o) const {
    // A trigger riding on a body resolves to that body through its owner. A static collider has no
    // owner and gives null, as does an untagged object.
    const ObjectTag* t = tagOf(o);
    if (!t) return nullptr;
    if (t->body) return t->body;
    return t->standalone ? t->standalone->owner : nullptr;
}

ColliderRec* PhysicsWorld::Impl::colliderOf(const btCollisionObject* o, int index) const {
    const ObjectTag* t = tagOf(o);
    if (!t) return nullptr;
    if (t->standalone) return t->standalone;
    BodyRec* b = t->body;
    if (!b || b->solids.empty()) return nullptr;
    // The index names a child only while the compound is the shape in use. Otherwise the first
    // solid stands for the whole body and the index is ignored.
    if (b->shapeInUse != b->compound.get()) return b->solids[0];
    return index >= 0 && size_t(index) < b->solids.size() ? b->solids[size_t(index)] : nullptr;
}

bool PhysicsWorld::Impl::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const ObjectTag* t0 = tagOf(o0);
    const ObjectTag* t1 = tagOf(o1);
    // Without both tags there is nothing to judge by, so the pair is let through.
    if (!t0 || !t1) return true;
    BodyRec* b0 = bodyOfObject(o0);
    BodyRec* b1 = bodyOfObject(o1);
    if (!b0 && !b1) return false;  // two static parts
    if (b0 == b1) return false;    // parts of one body
    bool trig0 = t0->standalone && t0->standalone->collider->isTrigger();
    bool trig1 = t1->standalone && t1->standalone->collider->isTrigger();
    // A trigger never counts as dynamic, even on a moving body. Two kinematic bodies therefore
    // make no pair, but a kinematic body and a trigger do.
    bool dyn0 = b0 && !b0->rb->isKinematic() && !trig0;
    bool dyn1 = b1 && !b1->rb->isKinematic() && !trig1;
    if (!dyn0 && !dyn1 && !trig0 && !trig1) return false;  // nothing would move or report
    // Group 0 means no group: two bodies in group 3 pass through each other, two in group 0 go on
    // to the layer test.
    if (b0 && b1 && b0->rb->collisionGroup() != 0 && b0->rb->collisionGroup() == b1->rb->collisionGroup()) return false;
    int l0 = t0->standalone ? t0->standalone->collider->gameObject().layer() : b0->gameObject().layer();
    int l1 = t1->standalone ? t1->standalone->collider->gameObject().layer() : b1->gameObject().layer();
    if (!layersCollide(l0, l1)) return false;
    if (!ignored.empty()) {
        auto parts = [](const ObjectTag* t) {
            std::vector<Collider*> v;
            if (t->standalone) v.push_back(t->standalone->collider);
            else for (ColliderRec* c : t->body->solids) v.push_back(c->collider);
            return v;
        };
        auto c0 = parts(t0), c1 = parts(t1);
        // The pair is dropped whole only if every combination is ignored. With two parts against
        // one floor and just one part ignored, it stays and dropIgnoredContacts removes that
        // part's points. An empty list must not count as "all ignored", hence the start value.
        bool all = !c0.empty() && !c1.empty();
        for (Collider* x : c0)
            for (Collider* y : c1)
                if (!ignored.count(pairKey(x, y))) all = false;
        if (all) return false;
    }
    return true;
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
    // Must run before the base call, so that removed points exert no force in this solve.
    if (impl) impl->dropIgnoredContacts();
    btDiscreteDynamicsWorld::solveConstraints(info);
}

void PhysicsWorld::Impl::dropIgnoredContacts() const {
    // The broadphase judged the bodies by their objects' layers; parts on child
    // objects of other layers are judged here, with the ignored pairs.
    if (ignored.empty() && !layers.edited()) return;
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        // Backwards, because removeContactPoint moves the last point into the freed slot. Removing
        // point 1 of 4 puts point 3 there, which has already been checked; a forward loop would
        // skip it.
        for (int k = m->getNumContacts() - 1; k >= 0; --k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            ColliderRec* c0 = colliderOf(m->getBody0(), pt.m_index0);
            ColliderRec* c1 = colliderOf(m->getBody1(), pt.m_index1);
            if (!c0 || !c1) continue;
            if (!layersCollide(c0->collider->gameObject().layer(), c1->collider->gameObject().layer()) ||
                (!ignored.empty() && ignored.count(pairKey(c0->collider, c1->collider))))
                m->removeContactPoint(k);
        }
    }
}

void PhysicsWorld::Impl::collectHits() {
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        bool trigger = o0->hasContactResponse() == false || o1->hasContactResponse() == false;
        // Manifolds also hold speculative points up to 4 cm apart. A solid pair counts as touching
        // within 5 mm, so a 2 cm gap is not reported; a trigger needs real contact or overlap.
        float threshold = trigger ? 0.0f : 0.005f;
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > threshold) continue;
            ColliderRec* c0 = colliderOf(o0, pt.m_index0);
            ColliderRec* c1 = colliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            PairKey key = pairKey(c0->collider, c1->collider);
            // One hit per collider pair, carrying the first point that qualifies. The keys stay
            // until deliverEvents, so a repeated call before then adds no duplicates.
            if (!hitKeys.insert(key).second) continue;
            // Velocities from before this step: speculative contacts slow a body before it touches.
            btVector3 v0 = c0->owner ? c0->owner->preVel : btVector3(0, 0, 0);
            // A collider without a body counts as standing still. Only linear velocity enters, not
            // spin.
            btVector3 v1 = c1->owner ? c1->owner->preVel : btVector3(0, 0, 0);
            hits.push_back({c0->collider, c1->collider, pt.getPositionWorldOnB(), pt.m_normalWorldOnB, v0 - v1, trigger, key});
        }
    }
}

void PhysicsWorld::Impl::deliverEvents() {
    for (const Hit& h : hits) {
        // A pair begins when the previous delivery did not contain it; otherwise it is a stay.
        bool begin = !prevKeys.count(h.key);
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? h.a.get() : h.b.get();
            Collider* other = side == 0 ? h.b.get() : h.a.get();
            // Checked again for each side, because handlers run earlier in this loop may have
            // destroyed or disabled either collider.
            if (!self || !other || !self->isActiveAndEnabled() || !other->isActiveAndEnabled()) continue;
            GameObject* targets[2] = {&self->gameObject(), nullptr};
            // The body's object is told too when the collider sits on another object; if they are
            // the same, it hears only once.
            if (RigidBody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != targets[0])
                targets[1] = &rb->gameObject();
            if (h.trigger) {
                // The handle is tested before each target, as the first delivery may destroy the
                // other collider.
                Ref<Collider> keepOther = other;
                for (GameObject* t : targets)
                    if (t && keepOther) world.deliverTrigger(*t, *other, begin);
            } else {
                Contact c;
                c.other = &other->gameObject();
                c.otherCollider = other;
                c.otherBody = other->attachedRigidbody();
                // Velocity of this side relative to the other. If a falls at (0, -3, 0) onto a
                // resting b, a receives (0, -3, 0) with normal (0, 1, 0), and b receives both
                // negated.
                c.relativeVelocity = side == 0 ? tp3(h.relVel) : -tp3(h.relVel);
                c.point = tp3(h.point);
                Vec3 n = tp3(h.normalOnB);
                c.normal = side == 0 ? n : -n;  // from the other towards this side
                Ref<Collider> keepOther = other;
                Ref<RigidBody> keepBody = c.otherBody;
                for (GameObject* t : targets) {
                    if (!t || !keepOther) continue;
                    // Read afresh for each target: the body can go away while its collider
                    // remains, and the contact must not carry a dangling pointer.
                    c.otherBody = keepBody.get();
                    world.deliverContact(*t, c, begin);
                }
            }
        }
    }
    prevKeys = std::move(hitKeys);
    // A moved-from set has unspecified contents, so it is cleared before the next hits are
    // collected.
    hitKeys.clear();
    hits.clear();
}

}  // namespace tp
