#include "engine/physics/physics_world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/internal.h"

namespace tp {

using namespace physics_detail;

namespace {

// Friction and bounciness of two touching colliders: the average, as level
// designers expect from the values they type (Bullet's default is the product).
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

}  // namespace

btPersistentManifold* Dispatcher::getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) {
    btPersistentManifold* m = btCollisionDispatcher::getNewManifold(b0, b1);
    if (b0->getRestitution() <= 0 && b1->getRestitution() <= 0)
        m->setContactBreakingThreshold(std::max(m->getContactBreakingThreshold(), kSpeculative));
    return m;
}

namespace {

const ObjectTag* tagOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjectTag*>(o->getUserPointer()) : nullptr;
}

int depthOf(const GameObject& o) {
    int d = 0;
    for (const GameObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

}  // namespace

MassShape physics_detail::massShapeOf(const Collider& c, Vec3 scale) {
    MassShape m;
    Vec3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    switch (c.kind()) {
        case Collider::Kind::Box: {
            Vec3 e = static_cast<const BoxCollider&>(c).size().scaled(s);
            e = {std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)};
            m.volume = e.x * e.y * e.z;
            m.inertiaPerMass = btVector3(e.y * e.y + e.z * e.z, e.x * e.x + e.z * e.z, e.x * e.x + e.y * e.y) / 12.0f;
            break;
        }
        case Collider::Kind::Sphere: {
            float r = static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
            m.volume = 4.0f / 3.0f * kPi * r * r * r;
            float i = 0.4f * r * r;
            m.inertiaPerMass = btVector3(i, i, i);
            break;
        }
        case Collider::Kind::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            int ax = int(cap.axis());
            float along = ax == 0 ? s.x : ax == 1 ? s.y : s.z;
            float across = ax == 0 ? std::max(s.y, s.z) : ax == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            float r = cap.radius() * across;
            float hh = std::max(0.0f, cap.height() * along * 0.5f - r);  // half the cylinder
            float vc = kPi * r * r * 2 * hh, vs = 4.0f / 3.0f * kPi * r * r * r;
            m.volume = vc + vs;
            if (m.volume <= 0) break;
            float mc = vc / m.volume, ms = vs / m.volume;
            float iAxis = mc * 0.5f * r * r + ms * 0.4f * r * r;
            float iCross = mc * (r * r / 4 + (2 * hh) * (2 * hh) / 12) +
                           ms * (0.4f * r * r + hh * hh + 0.75f * hh * r);
            btVector3 in(iCross, iCross, iCross);
            in[ax] = iAxis;
            m.inertiaPerMass = in;
            break;
        }
        default:
            break;
    }
    return m;
}

// ------------------------------------------------------------------ records

btTransform BodyRec::frame() const {
    const Transform& t = rb->gameObject().transform();
    return btTransform(bt(t.rotation()), bt(t.position()));
}

// ------------------------------------------------------------------ Impl

PhysicsWorld::Impl::Impl(PhysicsWorld& p, World& w) : pw(p), world(w) {
    gCalculateCombinedFrictionCallback = &averageFriction;
    gCalculateCombinedRestitutionCallback = &averageRestitution;
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<Dispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dyn = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    dyn->impl = this;
    dyn->setGravity(bt(pw.gravity()));
    dyn->getSolverInfo().m_numIterations = pw.solverIterations();
    dyn->getSolverInfo().m_solverMode |= SOLVER_USE_WARMSTARTING;
    dyn->setForceUpdateAllAabbs(false);
    dyn->getPairCache()->setOverlapFilterCallback(this);
    fixedShape = std::make_unique<btEmptyShape>();
    fixedBody = std::make_unique<btRigidBody>(0, nullptr, fixedShape.get());
    for (auto& m : layerMask) m = 0xffffffffu;
}

PhysicsWorld::Impl::~Impl() {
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
    dyn.reset();
}

// --- registration

void PhysicsWorld::Impl::addBody(RigidBody& rb) {
    if (rb.rec_) return;
    auto rec = std::make_unique<BodyRec>();
    rec->impl = this;
    rec->rb = &rb;
    rec->ref = &rb;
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
    for (auto& j : joints)
        if (j->a == rec || j->b == rec) unbuildJoint(*j);
    removeBodyFromWorld(*rec);
    for (auto& c : colliders)
        if (c->owner == rec) c->owner = nullptr;
    if (rec->compound) graveyard.push_back(std::move(rec->compound));
    rb.rec_ = nullptr;
    writeOrder.clear();
    auto it = std::find_if(bodies.begin(), bodies.end(), [rec](auto& u) { return u.get() == rec; });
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
    unbuildJoint(*rec);
    j.rec_ = nullptr;
    auto it = std::find_if(joints.begin(), joints.end(), [rec](auto& u) { return u.get() == rec; });
    if (it != joints.end()) joints.erase(it);
}

// --- world membership

void PhysicsWorld::Impl::addBodyToWorld(BodyRec& b) {
    if (b.inWorld || !b.body) return;
    dyn->addRigidBody(b.body.get());
    if (!b.rb->useGravity()) b.body->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
}

void PhysicsWorld::Impl::removeBodyFromWorld(BodyRec& b) {
    if (!b.inWorld || !b.body) return;
    dyn->removeRigidBody(b.body.get());
    b.inWorld = false;
}

void PhysicsWorld::Impl::refreshPairs(btCollisionObject* o) {
    btBroadphaseProxy* proxy = o ? o->getBroadphaseHandle() : nullptr;
    if (!proxy) return;
    // Pairs pass the filter only when they are made: drop this object's pairs
    // and let the broadphase find them again under the current rules.
    dyn->getPairCache()->removeOverlappingPairsContainingProxy(proxy, dispatcher.get());
    broadphase->setAabbForceUpdate(proxy, proxy->m_aabbMin, proxy->m_aabbMax, dispatcher.get());
}

void PhysicsWorld::Impl::refreshBodyFlags(BodyRec& b) {
    if (!b.body) return;
    RigidBody& rb = *b.rb;
    btRigidBody& body = *b.body;
    bool wasIn = b.inWorld;
    removeBodyFromWorld(b);
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    btVector3 inertia = bt(rb.inertia_);
    if (rb.isKinematic()) {
        body.setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body.setMassProps(std::max(rb.mass(), 1e-6f), inertia);
    }
    body.setCollisionFlags(flags);
    body.updateInertiaTensor();
    int bf = body.getFlags();
    if (rb.useGravity()) bf &= ~BT_DISABLE_WORLD_GRAVITY;
    else bf |= BT_DISABLE_WORLD_GRAVITY;
    body.setFlags(bf);
    body.setGravity(rb.useGravity() ? dyn->getGravity() : btVector3(0, 0, 0));
    body.setDamping(btScalar(1) - std::exp(-std::max(0.0f, rb.drag())),
                    btScalar(1) - std::exp(-std::max(0.0f, rb.angularDrag())));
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
        if (r > 1e8f) r = 0;
    }
    body.setCcdMotionThreshold(r * 0.5f);
    body.setCcdSweptSphereRadius(r * 0.8f);
    if (wasIn) addBodyToWorld(b);
    b.filterKinematic = rb.isKinematic();
}

// --- shapes

btTransform PhysicsWorld::Impl::colliderFrame(const ColliderRec& c) const {
    const Transform& t = c.collider->gameObject().transform();
    Quat r = t.rotation();
    Vec3 p = t.position() + r * c.collider->center().scaled(t.lossyScale());
    if (c.collider->kind() == Collider::Kind::Capsule) {
        // Bullet's capsules stand on y; turn x and z capsules onto their axis.
        auto ax = static_cast<const CapsuleCollider*>(c.collider)->axis();
        if (ax == CapsuleAxis::X) r = r * Quat::axisAngle(Vec3::forward(), -90);
        else if (ax == CapsuleAxis::Z) r = r * Quat::axisAngle(Vec3::right(), 90);
    }
    return btTransform(bt(r), bt(p));
}

void PhysicsWorld::Impl::buildShape(ColliderRec& c) {
    Collider& col = *c.collider;
    Vec3 s = col.gameObject().transform().lossyScale();
    Vec3 as{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    c.shapeScale = s;
    auto keep = [&](btCollisionShape* fresh) {
        if (c.shape) graveyard.push_back(std::move(c.shape));
        c.shape.reset(fresh);
    };
    switch (col.kind()) {
        case Collider::Kind::Box: {
            Vec3 e = static_cast<BoxCollider&>(col).size().scaled(as) * 0.5f;
            btVector3 he(std::max(std::fabs(e.x), 1e-4f), std::max(std::fabs(e.y), 1e-4f), std::max(std::fabs(e.z), 1e-4f));
            auto* box = dynamic_cast<btBoxShape*>(c.shape.get());
            if (!box) {
                box = new btBoxShape(btVector3(1, 1, 1));
                keep(box);
            }
            // Unit box scaled in place: contacts and their warm start survive a resize.
            float margin = std::min(0.004f, float(std::min({he.x(), he.y(), he.z()})) * 0.2f);
            box->setMargin(margin);
            box->setLocalScaling(he);
            break;
        }
        case Collider::Kind::Sphere: {
            float r = std::max(1e-4f, static_cast<SphereCollider&>(col).radius() * std::max({as.x, as.y, as.z}));
            auto* sph = dynamic_cast<btSphereShape*>(c.shape.get());
            if (!sph) {
                sph = new btSphereShape(r);
                keep(sph);
            }
            sph->setUnscaledRadius(r);
            break;
        }
        case Collider::Kind::Capsule: {
            auto& cap = static_cast<CapsuleCollider&>(col);
            int ax = int(cap.axis());
            float along = ax == 0 ? as.x : ax == 1 ? as.y : as.z;
            float across = ax == 0 ? std::max(as.y, as.z) : ax == 1 ? std::max(as.x, as.z) : std::max(as.x, as.y);
            float r = std::max(1e-4f, cap.radius() * across);
            float hh = std::max(1e-5f, cap.height() * along * 0.5f - r);
            // A unit capsule scaled in place (radius on x and z, half height on y).
            auto* capsule = dynamic_cast<btCapsuleShape*>(c.shape.get());
            if (!capsule) {
                capsule = new btCapsuleShape(1, 2);
                keep(capsule);
            }
            capsule->setLocalScaling(btVector3(r, hh, r));
            break;
        }
        case Collider::Kind::Plane:
            keep(new btStaticPlaneShape(btVector3(0, 1, 0), 0));
            break;
        case Collider::Kind::Mesh: {
            auto& mesh = static_cast<MeshCollider&>(col);
            c.meshVertices.clear();
            for (Vec3 v : mesh.vertices()) {
                Vec3 w = v.scaled(s);
                c.meshVertices.insert(c.meshVertices.end(), {w.x, w.y, w.z});
            }
            c.meshIndices.assign(mesh.indices().begin(), mesh.indices().end());
            if (c.meshIndices.size() < 3 || c.meshVertices.empty()) {
                keep(new btEmptyShape());
                c.meshData.reset();
                break;
            }
            auto data = std::make_unique<btTriangleIndexVertexArray>(
                int(c.meshIndices.size() / 3), c.meshIndices.data(), int(3 * sizeof(int)),
                int(c.meshVertices.size() / 3), c.meshVertices.data(), int(3 * sizeof(btScalar)));
            keep(new btBvhTriangleMeshShape(data.get(), true));
            c.meshData = std::move(data);
            break;
        }
    }
    c.shapeDirty = false;
}

void PhysicsWorld::Impl::updateStandalone(ColliderRec& c) {
    bool needs = c.collider->isTrigger() || !c.owner;
    if (!needs) {
        if (c.object) {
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

void PhysicsWorld::Impl::resolveOwnership() {
    for (auto& up : colliders) {
        ColliderRec& c = *up;
        BodyRec* owner = nullptr;
        auto kind = c.collider->kind();
        if (kind != Collider::Kind::Plane && kind != Collider::Kind::Mesh) {
            for (GameObject* o = &c.collider->gameObject(); o && !owner; o = o->parent())
                if (auto* rb = o->getComponent<RigidBody>(); rb && rb->rec_) owner = rb->rec_;
        }
        if (owner != c.owner) {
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
        size_t bi = 0;
        while (bodies[bi].get() != c.owner) ++bi;
        (c.solid() ? solids : triggers)[bi].push_back(&c);
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyRec& b = *bodies[i];
        if (b.solids != solids[i]) b.shapeDirty = true;
        b.solids = std::move(solids[i]);
        b.triggers = std::move(triggers[i]);
        b.depth = depthOf(b.gameObject());
    }
    writeOrder.clear();
    for (auto& b : bodies) writeOrder.push_back(b.get());
    std::stable_sort(writeOrder.begin(), writeOrder.end(), [](BodyRec* x, BodyRec* y) { return x->depth < y->depth; });
    for (auto& up : colliders) {
        if (!up->shape || up->shapeDirty) buildShape(*up);
        updateStandalone(*up);
    }
    ownershipDirty = false;
    anyShapeDirty = true;
}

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
            btMatrix3x3 local = R.scaled(ip) * R.transpose();
            btVector3 d = b.solids[i]->rel.getOrigin() - com;
            btMatrix3x3 parallel(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),
                                 -d.y() * d.x(), d.dot(d) - d.y() * d.y(), -d.y() * d.z(),
                                 -d.z() * d.x(), -d.z() * d.y(), d.dot(d) - d.z() * d.z());
            for (int r = 0; r < 3; ++r) sum[r] += local[r] + parallel[r] * m;
        }
        inertia = btVector3(sum[0][0], sum[1][1], sum[2][2]);
        for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], btScalar(1e-7f));
    } else {
        inertia *= mass;
    }
    rb.inertia_ = tp3(inertia);
    return inertia;
}

bool PhysicsWorld::Impl::resizeInPlace(BodyRec& b) {
    if (!b.body || b.shapeDirty) return false;
    for (ColliderRec* c : b.solids)
        if (c->shapeDirty) {
            btCollisionShape* before = c->shape.get();
            buildShape(*c);
            if (c->shape.get() != before) return false;
        }
    btVector3 com;
    massProperties(b, com);
    if ((com - bt(b.com)).length2() > 1e-12f) return false;  // the centre moved: rebuild
    if (b.compound) {
        for (size_t i = 0; i < b.solids.size(); ++i) {
            btTransform t = b.compound->getChildTransform(int(i));
            b.compound->updateChildTransform(int(i), t, i + 1 == b.solids.size());
        }
    }
    if (!b.rb->isKinematic()) {
        b.body->setMassProps(std::max(b.rb->mass(), 1e-6f), bt(b.rb->inertia_));
        b.body->updateInertiaTensor();
    }
    if (b.inWorld) dyn->updateSingleAabb(b.body.get());
    return true;
}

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
        if (b.compound) graveyard.push_back(std::move(b.compound));
    } else if (!b.solids.empty()) {
        if (b.compound) graveyard.push_back(std::move(b.compound));
        b.compound = std::make_unique<btCompoundShape>(true, int(b.solids.size()));
        for (size_t i = 0; i < b.solids.size(); ++i) {
            btTransform t = b.solids[i]->rel;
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
    refreshBodyFlags(b);
    addBodyToWorld(b);
    b.version = rb.gameObject().transform().worldVersion();
    b.filterLayer = rb.gameObject().layer();
    b.filterGroup = rb.collisionGroup();
    b.shapeDirty = false;
    for (ColliderRec* t : b.triggers) t->rel = inv * colliderFrame(*t);
}

// --- joints

void PhysicsWorld::Impl::unbuildJoint(JointRec& j) {
    if (j.constraint) {
        dyn->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    j.a = j.b = nullptr;
    j.dirty = true;
    anyJointDirty = true;
}

void PhysicsWorld::Impl::buildJoint(JointRec& j) {
    ConfigurableJoint& cj = *j.joint;
    unbuildJoint(j);
    j.dirty = false;
    RigidBody* own = cj.gameObject().getComponent<RigidBody>();
    BodyRec* a = own ? own->rec_ : nullptr;
    RigidBody* other = cj.connectedBody();
    BodyRec* b = other ? other->rec_ : nullptr;
    if (!a || !a->body || (other && (!b || !b->body)) || a == b) {
        if (!own && !j.warned) {
            Log::warning("joint on '" + cj.gameObject().path() + "' has no rigid body: it does nothing");
            j.warned = true;
        }
        return;  // waits for its bodies
    }
    j.a = a;
    j.b = b;
    const Transform& ta = cj.gameObject().transform();
    Vec3 axis = cj.axis().normalized();
    if (axis.sqrLength() < 1e-12f) axis = Vec3::right();
    Vec3 sec = cj.secondaryAxis() - axis * axis.dot(cj.secondaryAxis());
    if (sec.sqrLength() < 1e-10f) sec = std::fabs(axis.y) < 0.9f ? Vec3::up() - axis * axis.y : Vec3::forward() - axis * axis.z;
    sec = sec.normalized();
    Vec3 third = axis.cross(sec);
    btMatrix3x3 m(axis.x, sec.x, third.x, axis.y, sec.y, third.y, axis.z, sec.z, third.z);
    btQuaternion frameA;
    m.getRotation(frameA);
    j.frameA = frameA.normalized();
    j.anchorA = bt(cj.anchor().scaled(ta.lossyScale()));
    btTransform fa = a->frame();
    btVector3 worldAnchor = fa * j.anchorA;
    btQuaternion worldFrame = fa.getRotation() * j.frameA;
    if (b) {
        btTransform fb = b->frame();
        j.frameB = (fb.getRotation().inverse() * worldFrame).normalized();
        if (cj.autoConfigureConnectedAnchor()) {
            j.anchorB = fb.inverse() * worldAnchor;
            Vec3 sc = other->gameObject().transform().lossyScale();
            Vec3 local = tp3(j.anchorB);
            cj.connectedAnchor_ = {sc.x != 0 ? local.x / sc.x : 0, sc.y != 0 ? local.y / sc.y : 0, sc.z != 0 ? local.z / sc.z : 0};
        } else {
            j.anchorB = bt(cj.connectedAnchor().scaled(other->gameObject().transform().lossyScale()));
        }
    } else {
        j.frameB = worldFrame.normalized();
        if (cj.autoConfigureConnectedAnchor()) {
            j.anchorB = worldAnchor;
            cj.connectedAnchor_ = tp3(worldAnchor);
        } else {
            j.anchorB = bt(cj.connectedAnchor());
        }
    }
    j.h = pw.world_.time().fixedDeltaTime / float(pw.substeps());
    j.constraint = std::make_unique<JointConstraint>(j, *a->body, b ? *b->body : *fixedBody);
    dyn->addConstraint(j.constraint.get(), !cj.enableCollision());
}

// --- sync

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
                btCollisionShape* before = c->shape.get();
                buildShape(*c);
                if (c->object && c->inWorld && c->shape.get() == before) dyn->updateSingleAabb(c->object.get());
                else updateStandalone(*c);
            }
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
        if (go.layer() != b.filterLayer || b.rb->collisionGroup() != b.filterGroup ||
            b.rb->isKinematic() != b.filterKinematic) {
            if (b.rb->isKinematic() != b.filterKinematic) refreshBodyFlags(b);
            b.filterLayer = go.layer();
            b.filterGroup = b.rb->collisionGroup();
            refreshPairs(b.body.get());
        }
        if (v == b.version) continue;
        b.version = v;
        btTransform target = b.frame() * btTransform(btQuaternion::getIdentity(), bt(b.com));
        if (b.rb->isKinematic()) {
            btTransform cur = b.body->getCenterOfMassTransform();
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
        if (c.shapeScale != t.lossyScale()) {
            buildShape(c);
            updateStandalone(c);
            continue;
        }
        c.object->setWorldTransform(colliderFrame(c));
        dyn->updateSingleAabb(c.object.get());
    }
}

// --- filter

BodyRec* PhysicsWorld::Impl::bodyOfObject(const btCollisionObject* o) const {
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
    if (b->shapeInUse != b->compound.get()) return b->solids[0];
    return index >= 0 && size_t(index) < b->solids.size() ? b->solids[size_t(index)] : nullptr;
}

bool PhysicsWorld::Impl::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const ObjectTag* t0 = tagOf(o0);
    const ObjectTag* t1 = tagOf(o1);
    if (!t0 || !t1) return true;
    BodyRec* b0 = bodyOfObject(o0);
    BodyRec* b1 = bodyOfObject(o1);
    if (!b0 && !b1) return false;  // two static parts
    if (b0 == b1) return false;    // parts of one body
    bool trig0 = t0->standalone && t0->standalone->collider->isTrigger();
    bool trig1 = t1->standalone && t1->standalone->collider->isTrigger();
    bool dyn0 = b0 && !b0->rb->isKinematic() && !trig0;
    bool dyn1 = b1 && !b1->rb->isKinematic() && !trig1;
    if (!dyn0 && !dyn1 && !trig0 && !trig1) return false;  // nothing would move or report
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
        bool all = !c0.empty() && !c1.empty();
        for (Collider* x : c0)
            for (Collider* y : c1)
                if (!ignored.count(pairKey(x, y))) all = false;
        if (all) return false;
    }
    return true;
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
    if (impl) impl->dropIgnoredContacts();
    btDiscreteDynamicsWorld::solveConstraints(info);
}

void PhysicsWorld::Impl::dropIgnoredContacts() const {
    // The broadphase judged the bodies by their objects' layers; parts on child
    // objects of other layers are judged here, with the ignored pairs.
    if (ignored.empty() && !layerMatrixEdited) return;
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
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

// --- stepping

void PhysicsWorld::Impl::collectHits() {
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        bool trigger = o0->hasContactResponse() == false || o1->hasContactResponse() == false;
        float threshold = trigger ? 0.0f : 0.005f;
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > threshold) continue;
            ColliderRec* c0 = colliderOf(o0, pt.m_index0);
            ColliderRec* c1 = colliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            PairKey key = pairKey(c0->collider, c1->collider);
            if (!hitKeys.insert(key).second) continue;
            // Velocities from before this step: speculative contacts slow a body before it touches.
            btVector3 v0 = c0->owner ? c0->owner->preVel : btVector3(0, 0, 0);
            btVector3 v1 = c1->owner ? c1->owner->preVel : btVector3(0, 0, 0);
            hits.push_back({c0->collider, c1->collider, pt.getPositionWorldOnB(), pt.m_normalWorldOnB, v0 - v1, trigger, key});
        }
    }
}

void PhysicsWorld::Impl::deliverEvents() {
    for (const Hit& h : hits) {
        bool begin = !prevKeys.count(h.key);
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? h.a.get() : h.b.get();
            Collider* other = side == 0 ? h.b.get() : h.a.get();
            if (!self || !other || !self->isActiveAndEnabled() || !other->isActiveAndEnabled()) continue;
            GameObject* targets[2] = {&self->gameObject(), nullptr};
            if (RigidBody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != targets[0])
                targets[1] = &rb->gameObject();
            if (h.trigger) {
                Ref<Collider> keepOther = other;
                for (GameObject* t : targets)
                    if (t && keepOther) world.deliverTrigger(*t, *other, begin);
            } else {
                Contact c;
                c.other = &other->gameObject();
                c.otherCollider = other;
                c.otherBody = other->attachedRigidbody();
                c.relativeVelocity = side == 0 ? tp3(h.relVel) : -tp3(h.relVel);
                c.point = tp3(h.point);
                Vec3 n = tp3(h.normalOnB);
                c.normal = side == 0 ? n : -n;  // from the other towards this side
                Ref<Collider> keepOther = other;
                Ref<RigidBody> keepBody = c.otherBody;
                for (GameObject* t : targets) {
                    if (!t || !keepOther) continue;
                    c.otherBody = keepBody.get();
                    world.deliverContact(*t, c, begin);
                }
            }
        }
    }
    prevKeys = std::move(hitKeys);
    hitKeys.clear();
    hits.clear();
}

void PhysicsWorld::Impl::step(float dt) {
    sync();
    int n = pw.substeps();
    float h = dt / float(n);
    for (auto& j : joints) j->h = h;
    // Continuous forces gathered since the last step act on every substep.
    for (auto& up : bodies) {
        BodyRec& b = *up;
        if (b.body) b.preVel = b.body->getLinearVelocity();
        b.force = b.rb->force_;
        b.torque = b.rb->torque_;
        b.rb->force_ = b.rb->torque_ = Vec3{};
    }
    for (int s = 0; s < n; ++s) {
        for (auto& up : bodies) {
            BodyRec& b = *up;
            if (!b.body || !b.inWorld) continue;
            if (b.rb->isKinematic()) {
                if (!b.kinematicMove) continue;
                float t = float(s + 1) / float(n);
                btTransform next;
                next.setOrigin(b.kinStart.getOrigin().lerp(b.kinEnd.getOrigin(), t));
                next.setRotation(b.kinStart.getRotation().slerp(b.kinEnd.getRotation(), t));
                btTransform prev = b.body->getCenterOfMassTransform();
                btVector3 lin, ang;
                btTransformUtil::calculateVelocity(prev, next, h, lin, ang);
                b.body->setLinearVelocity(lin);
                b.body->setAngularVelocity(ang);
                b.body->setCenterOfMassTransform(next);
                b.body->setInterpolationWorldTransform(prev);
                continue;
            }
            if (b.force != Vec3{}) b.body->applyCentralForce(bt(b.force));
            if (b.torque != Vec3{}) b.body->applyTorque(bt(b.torque));
        }
        dyn->stepSimulation(h, 0, h);
        for (auto& up : bodies) {
            BodyRec& b = *up;
            if (!b.body || !b.inWorld) continue;
            float maxW = b.rb->maxAngularVelocity();
            btVector3 w = b.body->getAngularVelocity();
            if (maxW > 0 && w.length2() > maxW * maxW) b.body->setAngularVelocity(w * (maxW / w.length()));
            if (!b.triggers.empty()) {
                btTransform f = b.body->getCenterOfMassTransform() * btTransform(btQuaternion::getIdentity(), -bt(b.com));
                for (ColliderRec* t : b.triggers)
                    if (t->object) t->object->setWorldTransform(f * t->rel);
            }
        }
        collectHits();
    }
    // Poses back to the objects, parents first so children land where they belong.
    if (writeOrder.size() != bodies.size()) {
        writeOrder.clear();
        for (auto& b : bodies) writeOrder.push_back(b.get());
        std::stable_sort(writeOrder.begin(), writeOrder.end(), [](BodyRec* x, BodyRec* y) { return x->depth < y->depth; });
    }
    for (BodyRec* b : writeOrder) {
        if (!b->body || !b->inWorld) continue;
        if (b->rb->isKinematic()) {
            if (b->kinematicMove) {
                b->body->setLinearVelocity(btVector3(0, 0, 0));
                b->body->setAngularVelocity(btVector3(0, 0, 0));
                b->kinematicMove = false;
            }
            continue;
        }
        btTransform f = b->body->getCenterOfMassTransform() * btTransform(btQuaternion::getIdentity(), -bt(b->com));
        b->gameObject().transform().setPositionAndRotation(tp3(f.getOrigin()), tpq(f.getRotation()));
    }
    for (auto& b : bodies) b->version = b->gameObject().transform().worldVersion();
    deliverEvents();
}

// ------------------------------------------------------------------ PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
    // After the settings' initialisers: the Bullet world reads them.
    impl_ = std::make_unique<Impl>(*this, world);
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::current() {
    World* w = World::current();
    return w ? w->system<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    impl_->dyn->setGravity(bt(g));
    for (auto& b : impl_->bodies)
        if (b->body && !b->rb->useGravity()) b->body->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::setSubsteps(int n) { substeps_ = std::clamp(n, 1, 16); }

void PhysicsWorld::setSolverIterations(int n) {
    iterations_ = std::clamp(n, 1, 200);
    impl_->dyn->getSolverInfo().m_numIterations = iterations_;
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::error("ignoreLayerCollision: layer out of range (0..31)");
        return;
    }
    auto set = [&](int x, int y) {
        if (ignore) impl_->layerMask[x] &= ~(1u << y);
        else impl_->layerMask[x] |= 1u << y;
    };
    set(a, b);
    set(b, a);
    impl_->layerMatrixEdited = true;
    // Existing pairs are filtered again.
    for (auto& body : impl_->bodies) body->filterLayer = -1;
    for (auto& c : impl_->colliders) c->filterLayer = -1;
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !impl_->layersCollide(a, b);
}

void PhysicsWorld::ignoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    auto key = pairKey(a, b);
    if (ignore) impl_->ignored.insert(key);
    else impl_->ignored.erase(key);
    for (Collider* c : {a, b}) {
        if (!c->rec_) continue;
        if (c->rec_->object) impl_->refreshPairs(c->rec_->object.get());
        if (c->rec_->owner && c->rec_->owner->body) impl_->refreshPairs(c->rec_->owner->body.get());
    }
}

bool PhysicsWorld::getIgnoreCollision(Collider* a, Collider* b) const {
    if (!a || !b) return false;
    return impl_->ignored.count(pairKey(a, b)) > 0;
}

void PhysicsWorld::sync() { impl_->sync(); }

void PhysicsWorld::step(float dt) {
    auto t0 = std::chrono::steady_clock::now();
    impl_->step(dt);
    lastStepMicros_ = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    ++steps_;
}

void PhysicsWorld::physicsStep(World& w) { step(w.time().fixedDeltaTime); }

void PhysicsWorld::render(World&) {
    if (debugDraw_) drawDebug();
}

size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
size_t PhysicsWorld::jointCount() const {
    size_t n = 0;
    for (auto& j : impl_->joints) n += j->constraint ? 1 : 0;
    return n;
}

uint64_t PhysicsWorld::stateHash() const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    for (auto& b : impl_->bodies) {
        if (!b->body) continue;
        const btTransform& t = b->body->getCenterOfMassTransform();
        btScalar v[13] = {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(),
                          t.getRotation().x(), t.getRotation().y(), t.getRotation().z(), t.getRotation().w(),
                          b->body->getLinearVelocity().x(), b->body->getLinearVelocity().y(), b->body->getLinearVelocity().z(),
                          b->body->getAngularVelocity().x(), b->body->getAngularVelocity().y(), b->body->getAngularVelocity().z()};
        mix(v, sizeof v);
    }
    return h;
}

PhysicsWorld& installPhysics(World& world) {
    if (auto* p = world.system<PhysicsWorld>()) return *p;
    return *world.addSystem(std::make_unique<PhysicsWorld>(world));
}

}  // namespace tp
