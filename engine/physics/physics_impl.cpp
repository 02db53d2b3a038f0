// The per-world Bullet objects, and the components registering with them.
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/internal.h"

namespace tp {

using namespace physics_detail;

// Owns the Bullet world of one PhysicsWorld and the records tying bodies, colliders and joints to
// it. Adding a component creates a record, links the two in both directions and raises dirty
// flags; the record's own Bullet body, shape or constraint is not made at that point and may be
// null. Records refer to each other by raw pointer, so removal first clears what points at a
// record and erases it last. Whether an object is in the Bullet world is tracked separately, by
// inWorld.
PhysicsWorld::Impl::Impl(PhysicsWorld& p, World& w) : pw(p), world(w) {
    installCombineRules();
    // Bullet's default pools hold 4096 contact manifolds and pair algorithms
    // (about 4 MB, all touched up front); a scene keeps a few hundred at most,
    // and a full pool falls back to the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher = std::make_unique<Dispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // Takes raw pointers to the four objects made above, so they must exist first and outlive it.
    dyn = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    dyn->impl = this;
    dyn->setGravity(bt(pw.gravity()));
    dyn->getSolverInfo().m_numIterations = pw.solverIterations();
    // Warm starting begins each solve from the previous step's impulses, which helps stacks and
    // joints settle in few iterations.
    dyn->getSolverInfo().m_solverMode |= SOLVER_USE_WARMSTARTING;
    // Bullet then refreshes the bounding boxes of active objects only, so a static or sleeping
    // object moved by hand needs its box updated explicitly.
    dyn->setForceUpdateAllAabbs(false);
    dyn->getPairCache()->setOverlapFilterCallback(this);
    fixedShape = std::make_unique<btEmptyShape>();
    // Zero mass makes it immovable. Joints without a connected body are attached to it.
    fixedBody = std::make_unique<btRigidBody>(0, nullptr, fixedShape.get());
}

PhysicsWorld::Impl::~Impl() {
    // Joints go first because their constraints refer to bodies. Components are touched only while
    // ref still tests true, since one may be gone before the world.
    for (auto& j : joints) {
        unbuildJoint(*j);
        if (j->ref) j->joint->rec_ = nullptr;
    }
    for (auto& b : bodies) {
        removeBodyFromWorld(*b);
        if (b->ref) b->rb->rec_ = nullptr;
    }
    for (auto& c : colliders) {
        if (c->object && c->inWorld) dyn->removeCollisionObject(c->object.get());
        if (c->ref) c->collider->rec_ = nullptr;
    }
    joints.clear();
    bodies.clear();
    colliders.clear();
    // Destroyed explicitly while the dispatcher, broadphase and solver it points at still exist.
    dyn.reset();
}

// --- registration

void PhysicsWorld::Impl::addBody(RigidBody& rb) {
    if (rb.rec_) return;
    auto rec = std::make_unique<BodyRec>();
    rec->impl = this;
    rec->rb = &rb;
    rec->ref = &rb;
    // One counter serves bodies, colliders and joints, so the numbers follow registration order;
    // overlapSphere sorts by them.
    rec->order = nextOrder++;
    rec->tag.body = rec.get();
    rb.rec_ = rec.get();
    bodies.push_back(std::move(rec));
    ownershipDirty = anyShapeDirty = anyJointDirty = true;
    for (auto& j : joints) j->dirty = true;  // a joint may have waited for this body
}

void PhysicsWorld::Impl::removeBody(RigidBody& rb) {
    BodyRec* rec = rb.rec_;
    if (!rec) return;
    // Keep the last simulated motion for when the body comes back.
    if (rec->body) {
        rb.velocity_ = tp3(rec->body->getLinearVelocity());
        rb.angularVelocity_ = tp3(rec->body->getAngularVelocity());
    }
    // Constraints on either end must go before the body does. unbuildJoint leaves these joints
    // dirty, ready to be built again.
    for (auto& j : joints)
        if (j->a == rec || j->b == rec) unbuildJoint(*j);
    removeBodyFromWorld(*rec);
    for (auto& c : colliders)
        if (c->owner == rec) c->owner = nullptr;
    // The Bullet body still refers to its compound until the record is erased below, so the shape
    // is parked instead of destroyed.
    if (rec->compound) graveyard.push_back(std::move(rec->compound));
    rb.rec_ = nullptr;
    writeOrder.clear();
    auto it = std::find_if(bodies.begin(), bodies.end(), [rec](auto& u) { return u.get() == rec; });
    // Destroys the record, so rec must not be used after this.
    if (it != bodies.end()) bodies.erase(it);
    ownershipDirty = anyShapeDirty = anyJointDirty = true;
}

void PhysicsWorld::Impl::addCollider(Collider& c) {
    if (c.rec_) return;
    auto rec = std::make_unique<ColliderRec>();
    rec->impl = this;
    rec->collider = &c;
    rec->ref = &c;
    rec->order = nextOrder++;
    rec->tag.standalone = rec.get();
    c.rec_ = rec.get();
    colliders.push_back(std::move(rec));
    ownershipDirty = anyShapeDirty = true;
}

void PhysicsWorld::Impl::removeCollider(Collider& c) {
    ColliderRec* rec = c.rec_;
    if (!rec) return;
    if (rec->owner) {
        // The owner's lists hold raw pointers to this record, so it is taken out of both, and the
        // shape is marked for rebuilding.
        rec->owner->shapeDirty = true;
        auto& s = rec->owner->solids;
        s.erase(std::remove(s.begin(), s.end(), rec), s.end());
        auto& t = rec->owner->triggers;
        t.erase(std::remove(t.begin(), t.end(), rec), t.end());
    }
    if (rec->object && rec->inWorld) dyn->removeCollisionObject(rec->object.get());
    // The owner's compound may still point at the shape until it is rebuilt.
    if (rec->shape) graveyard.push_back(std::move(rec->shape));
    uint64_t key = slotKey(&c);
    // A pair goes when either of its colliders goes, so a collider that is removed and added again
    // starts with no ignored pairs.
    for (auto it = ignored.begin(); it != ignored.end();) {
        if (it->first == key || it->second == key) it = ignored.erase(it);
        else ++it;
    }
    c.rec_ = nullptr;
    auto it = std::find_if(colliders.begin(), colliders.end(), [rec](auto& u) { return u.get() == rec; });
    if (it != colliders.end()) colliders.erase(it);
    ownershipDirty = anyShapeDirty = true;
}

void PhysicsWorld::Impl::addJoint(ConfigurableJoint& j) {
    if (j.rec_) return;
    auto rec = std::make_unique<JointRec>();
    rec->impl = this;
    rec->joint = &j;
    rec->ref = &j;
    rec->order = nextOrder++;
    j.rec_ = rec.get();
    joints.push_back(std::move(rec));
    anyJointDirty = true;
}

void PhysicsWorld::Impl::removeJoint(ConfigurableJoint& j) {
    JointRec* rec = j.rec_;
    if (!rec) return;
    // The constraint was built from this record, so it has to be destroyed before the record is
    // erased.
    unbuildJoint(*rec);
    j.rec_ = nullptr;
    auto it = std::find_if(joints.begin(), joints.end(), [rec](auto& u) { return u.get() == rec; });
    if (it != joints.end()) joints.erase(it);
}

// --- world membership

void PhysicsWorld::Impl::addBodyToWorld(BodyRec& b) {
    if (b.inWorld || !b.body) return;
    dyn->addRigidBody(b.body.get());
    // Must follow addRigidBody, which gives the body the world's gravity and would overwrite the
    // zero.
    if (!b.rb->useGravity()) b.body->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
}

void PhysicsWorld::Impl::removeBodyFromWorld(BodyRec& b) {
    if (!b.inWorld || !b.body) return;
    dyn->removeRigidBody(b.body.get());
    b.inWorld = false;
}

void PhysicsWorld::Impl::refreshPairs(btCollisionObject* o) {
    // An object outside the world has no proxy and therefore no pairs to refresh.
    btBroadphaseProxy* proxy = o ? o->getBroadphaseHandle() : nullptr;
    if (!proxy) return;
    // Pairs pass the filter only when they are made: drop this object's pairs
    // and let the broadphase find them again under the current rules.
    dyn->getPairCache()->removeOverlappingPairsContainingProxy(proxy, dispatcher.get());
    // The box is unchanged, so an ordinary update could skip the search for pairs; the forced one
    // does not.
    broadphase->setAabbForceUpdate(proxy, proxy->m_aabbMin, proxy->m_aabbMax, dispatcher.get());
}

}  // namespace tp
