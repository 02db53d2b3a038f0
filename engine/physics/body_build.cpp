// Bullet bodies and collision objects built from the components: which body
// owns which collider, mass properties, flags, and in-place resizes.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/internal.h"

namespace tp {

using namespace physics_detail;

namespace {

// Steps up to the root: 0 for a root object, 2 for its grandchild. resolveOwnership stores it in
// each body record just before the write order is sorted.
int depthOf(const GameObject& o) {
    int d = 0;
    for (const GameObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

}  // namespace

// Brings the Bullet body in line with its component's kinematic, gravity, damping and sweep
// settings. It takes the body out of the world meanwhile, because Bullet sorts bodies into static,
// kinematic and dynamic when they are added. It reads rb.inertia_, so massProperties must have run
// before.
void PhysicsWorld::Impl::refreshBodyFlags(BodyRec& b) {
    if (!b.body) return;
    RigidBody& rb = *b.rb;
    btRigidBody& body = *b.body;
    bool wasIn = b.inWorld;
    removeBodyFromWorld(b);
    // Taken before setMassProps, which marks a body of mass 0 as static in Bullet; writing these
    // flags back afterwards leaves a kinematic body kinematic only.
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    btVector3 inertia = bt(rb.inertia_);
    if (rb.isKinematic()) {
        body.setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        // Mass 0 would make the body immovable, hence the small floor.
        body.setMassProps(std::max(rb.mass(), 1e-6f), inertia);
    }
    body.setCollisionFlags(flags);
    body.updateInertiaTensor();
    int bf = body.getFlags();
    // Bullet gives its own gravity to a dynamic body added to the world unless this flag is set,
    // so a zero gravity alone would not last.
    if (rb.useGravity()) bf &= ~BT_DISABLE_WORLD_GRAVITY;
    else bf |= BT_DISABLE_WORLD_GRAVITY;
    body.setFlags(bf);
    // Comes after setMassProps, since Bullet turns the acceleration into a force with the current
    // mass.
    body.setGravity(rb.useGravity() ? dyn->getGravity() : btVector3(0, 0, 0));
    body.setDamping(bulletDamping(rb.drag()), bulletDamping(rb.angularDrag()));
    body.setSleepingThresholds(0, 0);
    body.forceActivationState(DISABLE_DEACTIVATION);
    float r = 0;
    if (rb.continuousCollision()) {
        // Sweep with a sphere a little smaller than the thinnest solid part.
        r = 1e9f;
        for (ColliderRec* c : b.solids) {
            btVector3 mn, mx;
            c->shape->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 ext = (mx - mn) * 0.5f;
            r = std::min(r, float(std::min({ext.x(), ext.y(), ext.z()})));
        }
        // No solid part lowered the starting value, so there is nothing to sweep.
        if (r > 1e8f) r = 0;
    }
    // A part moving less than this within a substep is stopped by the
    // speculative contacts (they reach kSpeculative out), or cannot get past
    // the middle of the thinnest plank a level has, so it needs no sweep.
    btScalar sweepAbove = std::min(Dispatcher::kSpeculative, r + btScalar(0.5) * kThinnestPlank);
    // A threshold of 0 turns Bullet's sweep off. A part 0.2 thick gives r = 0.1 and a sphere of
    // radius 0.08.
    body.setCcdMotionThreshold(r > 0 ? sweepAbove : 0);
    body.setCcdSweptSphereRadius(r * 0.8f);
    if (wasIn) addBodyToWorld(b);
    b.filterKinematic = rb.isKinematic();
}

// Keeps a separate collision object for colliders that are not part of a body's shape: triggers,
// and solids without an owner. A solid with an owner loses its object, as the body's shape stands
// for it. The collider's shape must be built before this is called.
void PhysicsWorld::Impl::updateStandalone(ColliderRec& c) {
    bool needs = c.collider->isTrigger() || !c.owner;
    if (!needs) {
        if (c.object) {
            // The world holds a plain pointer to the object, so it has to be removed there before
            // it is freed.
            if (c.inWorld) dyn->removeCollisionObject(c.object.get());
            c.inWorld = false;
            c.object.reset();
        }
        return;
    }
    bool fresh = !c.object;
    if (fresh) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserPointer(&c.tag);
    } else if (c.inWorld && c.objectOwner == c.owner && c.objectTrigger == c.collider->isTrigger() &&
               c.object->getCollisionShape() == c.shape.get()) {
        return;  // nothing about it changed
    }
    c.objectOwner = c.owner;
    c.objectTrigger = c.collider->isTrigger();
    if (c.inWorld) dyn->removeCollisionObject(c.object.get());
    c.inWorld = false;
    c.object->setCollisionShape(c.shape.get());
    // Something owned is kinematic because its body can move; without an owner it is static.
    int flags = c.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.collider->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    c.object->setFriction(c.collider->friction());
    c.object->setRestitution(c.collider->bounciness());
    btTransform t = colliderFrame(c);
    c.object->setWorldTransform(t);
    c.object->setInterpolationWorldTransform(t);
    if (c.owner) c.rel = c.owner->frame().inverse() * t;
    dyn->addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Static parts sleep so the world does not refresh their bounds every step.
    c.object->forceActivationState(c.owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    c.inWorld = true;
    c.version = c.collider->gameObject().transform().worldVersion();
    c.filterLayer = c.collider->gameObject().layer();
}

// Finds the body each collider belongs to, refills the bodies' part lists, then builds outstanding
// shapes and updates the standalone objects. The bodies themselves are not rebuilt here, only
// marked.
void PhysicsWorld::Impl::resolveOwnership() {
    for (auto& up : colliders) {
        ColliderRec& c = *up;
        BodyRec* owner = nullptr;
        auto kind = c.collider->kind();
        // Planes and meshes never join a body, even below one; the others take the nearest rigid
        // body at or above their own object.
        if (kind != Collider::Kind::Plane && kind != Collider::Kind::Mesh) {
            for (GameObject* o = &c.collider->gameObject(); o && !owner; o = o->parent())
                if (auto* rb = o->getComponent<RigidBody>(); rb && rb->rec_) owner = rb->rec_;
        }
        if (owner != c.owner) {
            // Both the body that loses the part and the one that gains it need a new shape.
            if (c.owner) c.owner->shapeDirty = true;
            if (owner) owner->shapeDirty = true;
            c.owner = owner;
        }
    }
    // Rebuild the bodies' part lists in creation order of the colliders.
    std::vector<std::vector<ColliderRec*>> solids(bodies.size()), triggers(bodies.size());
    for (auto& up : colliders) {
        ColliderRec& c = *up;
        if (!c.owner) continue;
        // The search has no end test: an owner must be an entry of `bodies`.
        size_t bi = 0;
        while (bodies[bi].get() != c.owner) ++bi;
        (c.solid() ? solids : triggers)[bi].push_back(&c);
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyRec& b = *bodies[i];
        // Catches what the owner check misses, such as a solid turned into a trigger under the
        // same body. A changed order counts too, because child indices follow this list.
        if (b.solids != solids[i]) b.shapeDirty = true;
        b.solids = std::move(solids[i]);
        b.triggers = std::move(triggers[i]);
        b.depth = depthOf(b.gameObject());
    }
    sortWriteOrder();
    for (auto& up : colliders) {
        if (!up->shape || up->shapeDirty) buildShape(*up);
        updateStandalone(*up);
    }
    ownershipDirty = false;
    anyShapeDirty = true;
}

// Shares the body's mass among its solid parts by volume and returns the inertia about their
// common centre, which goes into `com`. It relies on each part's `rel` being current and also
// stores the result in rb.inertia_. Volumes 3 and 1 with mass 8 get 6 and 2; at x = 0 and x = 4
// the centre is x = 1.
btVector3 PhysicsWorld::Impl::massProperties(BodyRec& b, btVector3& com) {
    RigidBody& rb = *b.rb;
    // Mass properties from the solid parts' volumes.
    float totalVolume = 0;
    std::vector<MassShape> ms;
    for (ColliderRec* c : b.solids) {
        ms.push_back(massShapeOf(*c->collider, c->collider->gameObject().transform().lossyScale()));
        totalVolume += ms.back().volume;
    }
    float mass = std::max(rb.mass(), 1e-6f);
    com = btVector3(0, 0, 0);
    std::vector<float> share(b.solids.size(), 0);
    for (size_t i = 0; i < b.solids.size(); ++i) {
        // Parts without volume share equally instead of dividing by zero.
        share[i] = totalVolume > 0 ? ms[i].volume / totalVolume : 1.0f / float(b.solids.size());
        com += b.solids[i]->rel.getOrigin() * share[i];
    }
    btVector3 inertia(0.1f, 0.1f, 0.1f);
    if (!b.solids.empty()) {
        btMatrix3x3 sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (size_t i = 0; i < b.solids.size(); ++i) {
            float m = mass * share[i];
            btMatrix3x3 R(b.solids[i]->rel.getRotation());
            btVector3 ip = ms[i].inertiaPerMass * m;
            // Turns the part's own inertia from its axes into the body's.
            btMatrix3x3 local = R.scaled(ip) * R.transpose();
            btVector3 d = b.solids[i]->rel.getOrigin() - com;
            // The parallel axis term for a part away from the centre: masses 6 and 2 at distances
            // 1 and 3 add 6 * 1 + 2 * 9 = 24 about each axis across the offset.
            btMatrix3x3 parallel(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),
                                 -d.y() * d.x(), d.dot(d) - d.y() * d.y(), -d.y() * d.z(),
                                 -d.z() * d.x(), -d.z() * d.y(), d.dot(d) - d.z() * d.z());
            for (int r = 0; r < 3; ++r) sum[r] += local[r] + parallel[r] * m;
        }
        // Bullet takes a diagonal inertia, so the off-diagonal terms are dropped. It reads a zero
        // as unable to turn, hence the floor.
        inertia = btVector3(sum[0][0], sum[1][1], sum[2][2]);
        for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], btScalar(1e-7f));
    } else {
        inertia *= mass;
    }
    rb.inertia_ = tp3(inertia);
    return inertia;
}

// Tries to take over resized parts without replacing the body's shape. False means rebuildBody has
// to follow; by then some shapes and rb.inertia_ may already have changed.
bool PhysicsWorld::Impl::resizeInPlace(BodyRec& b) {
    if (!b.body || b.shapeDirty) return false;
    for (ColliderRec* c : b.solids)
        if (c->shapeDirty) {
            btCollisionShape* before = c->shape.get();
            buildShape(*c);
            // A different shape object means the body or its compound still points to the old one.
            if (c->shape.get() != before) return false;
        }
    btVector3 com;
    massProperties(b, com);
    if ((com - bt(b.com)).length2() > 1e-12f) return false;  // the centre moved: rebuild
    if (b.compound) {
        // The transforms stay the same; setting them again makes the compound refresh each child's
        // bounds, and its overall bounds once, at the last child.
        for (size_t i = 0; i < b.solids.size(); ++i) {
            btTransform t = b.compound->getChildTransform(int(i));
            b.compound->updateChildTransform(int(i), t, i + 1 == b.solids.size());
        }
    }
    // A kinematic body must keep the mass 0 that refreshBodyFlags gave it.
    if (!b.rb->isKinematic()) {
        b.body->setMassProps(std::max(b.rb->mass(), 1e-6f), bt(b.rb->inertia_));
        b.body->updateInertiaTensor();
    }
    if (b.inWorld) dyn->updateSingleAabb(b.body.get());
    return true;
}

// Builds the body's shape, mass and pose from its parts, creating the Bullet body on the first
// call and reusing it, with its velocities, later. The parts' `rel` is refreshed first, since mass
// properties and child transforms depend on it.
void PhysicsWorld::Impl::rebuildBody(BodyRec& b) {
    RigidBody& rb = *b.rb;
    btTransform frame = b.frame();
    btTransform inv = frame.inverse();
    for (ColliderRec* c : b.solids) {
        if (!c->shape || c->shapeDirty) buildShape(*c);
        c->rel = inv * colliderFrame(*c);
    }
    float mass = std::max(rb.mass(), 1e-6f);
    btVector3 com;
    btVector3 inertia = massProperties(b, com);
    rb.com_ = tp3(com);
    b.com = rb.com_;

    // One solid part at the centre of mass, unturned, is used as it is.
    btCollisionShape* shape = nullptr;
    if (b.solids.size() == 1 && b.solids[0]->rel.getRotation().getAngleShortestPath() < 1e-5f) {
        shape = b.solids[0]->shape.get();
        // The Bullet body may still use the old compound until setCollisionShape below, so it is
        // kept alive instead of freed.
        if (b.compound) graveyard.push_back(std::move(b.compound));
    } else if (!b.solids.empty()) {
        if (b.compound) graveyard.push_back(std::move(b.compound));
        b.compound = std::make_unique<btCompoundShape>(true, int(b.solids.size()));
        for (size_t i = 0; i < b.solids.size(); ++i) {
            btTransform t = b.solids[i]->rel;
            // A Bullet body's origin is its centre of mass, so children are placed relative to
            // that, and comWorld shifts the body by the same amount.
            t.setOrigin(t.getOrigin() - com);
            b.solids[i]->childIndex = int(i);
            b.compound->addChildShape(t, b.solids[i]->shape.get());
        }
        shape = b.compound.get();
    } else {
        if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
        shape = b.empty.get();
    }
    for (size_t i = 0; i < b.solids.size(); ++i) b.solids[i]->childIndex = int(i);

    btTransform comWorld = frame * btTransform(btQuaternion::getIdentity(), com);
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = comWorld;
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b.tag);
        b.body->setLinearVelocity(bt(rb.velocity_));
        b.body->setAngularVelocity(bt(rb.angularVelocity_));
    } else {
        removeBodyFromWorld(b);
        b.body->setCollisionShape(shape);
        b.body->setCenterOfMassTransform(comWorld);
        // For a kinematic body Bullet keeps the former pose here and derives velocity from the
        // difference; setting both stops a rebuild from looking like motion.
        b.body->setInterpolationWorldTransform(comWorld);
    }
    b.shapeInUse = shape;
    float friction = 0, bounce = 0;
    for (ColliderRec* c : b.solids) {
        friction += c->collider->friction();
        bounce += c->collider->bounciness();
    }
    if (!b.solids.empty()) {
        friction /= float(b.solids.size());
        bounce /= float(b.solids.size());
    }
    b.body->setFriction(friction);
    b.body->setRestitution(bounce);
    // The body is out of the world at this point, so refreshBodyFlags does not add it back and the
    // next call adds it just once.
    refreshBodyFlags(b);
    addBodyToWorld(b);
    b.version = rb.gameObject().transform().worldVersion();
    b.filterLayer = rb.gameObject().layer();
    b.filterGroup = rb.collisionGroup();
    b.shapeDirty = false;
    for (ColliderRec* t : b.triggers) t->rel = inv * colliderFrame(*t);
}

}  // namespace tp
