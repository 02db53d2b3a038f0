// Overlap and ray queries against one world's colliders.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/internal.h"

namespace tp {

using namespace physics_detail;

// Answers sphere and ray queries by running Bullet's contactTest and rayTest with filtering
// callbacks. Each callback turns the reported object and index into a collider record through
// colliderOf, then tests that collider's layer and trigger flag, so the parts of one compound are
// judged separately. Both queries reject unusable input, call sync, run the test and then copy the
// result from the callback.
GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }

namespace {

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl& impl;
    const btCollisionObject* probe;
    uint32_t mask;
    bool triggers;
    std::vector<ColliderRec*> found;
    OverlapCallback(const PhysicsWorld::Impl& i, const btCollisionObject* p, uint32_t m, bool t)
        : impl(i), probe(p), mask(m), triggers(t) {}
    // Replaces Bullet's own group and mask test, since layers are checked for each collider later.
    // Objects without a user pointer are left out.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != probe && o->getUserPointer() != nullptr;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points where the shapes are near but apart. A positive distance is
        // such a gap; exactly zero counts as touching.
        if (cp.getDistance() > 0) return 0;
        // The probe may arrive on either side, and the index has to come from the same side as the
        // other object.
        bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderRec* c = impl.colliderOf(other, probeFirst ? index1 : index0);
        if (!c) return 0;
        // The shift binds before the &: layer 2 with mask 4 gives 4 >> 2 = 1 and passes.
        if (!(mask >> (c->collider->gameObject().layer() & 31) & 1u)) return 0;
        if (c->collider->isTrigger() && !triggers) return 0;
        // One collider can yield several contact points but is listed once.
        if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    const PhysicsWorld::Impl& impl;
    uint32_t mask;
    bool triggers;
    ColliderRec* hit = nullptr;
    RayCallback(const PhysicsWorld::Impl& i, const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : ClosestRayResultCallback(from, to), impl(i), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer() != nullptr;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound, Bullet passes the child's number in m_triangleIndex; a plain shape may
        // come without shape info, giving -1.
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = impl.colliderOf(r.m_collisionObject, index);
        // Returning the unchanged fraction keeps the search range as it was, so a rejected
        // collider does not hide one behind it.
        if (!c) return m_closestHitFraction;
        if (!(mask >> (c->collider->gameObject().layer() & 31) & 1u)) return m_closestHitFraction;
        if (c->collider->isTrigger() && !triggers) return m_closestHitFraction;
        // Set together with the base class's closest fraction, so the record and the hit point
        // describe the same hit.
        hit = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

}  // namespace

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, uint32_t layerMask, bool includeTriggers) {
    std::vector<Collider*> out;
    // Written as a negation so that a NaN radius fails too. The sum is infinite or NaN if any of
    // its terms is.
    if (!(radius > 0) || !std::isfinite(center.x + center.y + center.z + radius)) return out;
    impl_->sync();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    OverlapCallback cb(*impl_, &probe, layerMask, includeTriggers);
    impl_->dyn->contactTest(&probe, cb);
    // Creation order, so the answer does not depend on the broadphase's tree.
    std::sort(cb.found.begin(), cb.found.end(), [](ColliderRec* a, ColliderRec* b) { return a->order < b->order; });
    for (ColliderRec* c : cb.found) out.push_back(c->collider);
    return out;
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                           bool hitTriggers) {
    Vec3 d = direction.normalized();
    if (d.sqrLength() == 0 || !(maxDistance > 0)) return false;
    // Also turns an infinite distance into a finite end point for the ray.
    maxDistance = std::min(maxDistance, 1e6f);
    impl_->sync();
    btVector3 from = bt(origin), to = bt(origin + d * maxDistance);
    RayCallback cb(*impl_, from, to, layerMask, hitTriggers);
    impl_->dyn->rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.hit) return false;
    hit.point = tp3(cb.m_hitPointWorld);
    hit.normal = tp3(cb.m_hitNormalWorld.normalized());
    // The fraction runs from 0 to 1 along a ray maxDistance long: 0.25 of 20 is 5.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.collider = cb.hit->collider;
    hit.rigidbody = cb.hit->owner ? cb.hit->owner->rb : nullptr;
    return true;
}

}  // namespace tp
