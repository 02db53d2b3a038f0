/*
 * Copies the parts of a running physics world into a separate Bullet world and steps that copy by
 * itself. The constructor reads the source's records once and builds statics, bodies and joints
 * from them; mirror() then brings over poses and velocities, and step() advances the copy with
 * forces read live from the source. Shapes, the pair filter and the joint components are shared,
 * not copied, so the source world and its copied records must outlive the twin. Statics stay where
 * they were at construction.
 */
#include "tests/support/physics/bare_twin.h"

#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "engine/physics/internal.h"

namespace tp {

using namespace physics_detail;

struct BareBulletTwin::Impl {
    PhysicsWorld::Impl& src;
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};  // the world's contact settings
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dyn{&dispatcher, &broadphase, &solver, &config};
    btEmptyShape fixedShape;
    // A body of mass zero that stands in as the second body of joints tied to the world.
    btRigidBody fixedBody{0, nullptr, &fixedShape};
    struct Body {
        const BodyRec* src;
        std::unique_ptr<BodyRec> rec;  // owns the twin's Bullet body; the joint rows read it
    };
    std::vector<Body> bodies;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<JointRec>> joints;
    std::vector<std::unique_ptr<JointConstraint>> constraints;

    explicit Impl(PhysicsWorld::Impl& s) : src(s) {}
    // The vectors are declared after dyn and are destroyed before it, so Bullet has to let go of
    // their objects here. Constraints go first, while the bodies they join are still in the world.
    ~Impl() {
        for (auto& c : constraints) dyn.removeConstraint(c.get());
        for (auto& b : bodies) dyn.removeRigidBody(b.rec->body.get());
        for (auto& o : statics) dyn.removeCollisionObject(o.get());
    }

    void copyStatic(const ColliderRec& c) {
        const btCollisionObject& from = *c.object;
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(const_cast<btCollisionShape*>(from.getCollisionShape()));
        o->setCollisionFlags(from.getCollisionFlags());
        o->setFriction(from.getFriction());
        o->setRestitution(from.getRestitution());
        o->setWorldTransform(from.getWorldTransform());
        o->setInterpolationWorldTransform(from.getWorldTransform());
        // The same tag as the world's object: the world's own filter judges the pairs.
        o->setUserPointer(from.getUserPointer());
        dyn.addCollisionObject(o.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        o->forceActivationState(ISLAND_SLEEPING);
        statics.push_back(std::move(o));
    }

    BodyRec* copyBody(const BodyRec& b) {
        const btRigidBody& from = *b.body;
        btScalar invMass = from.getInvMass();
        // Bullet keeps the inverse mass: 0.25 gives back 4, and 0, an immovable body, stays 0
        // instead of dividing by zero.
        btRigidBody::btRigidBodyConstructionInfo info(invMass > 0 ? 1 / invMass : 0, nullptr,
                                                      const_cast<btCollisionShape*>(from.getCollisionShape()),
                                                      from.getLocalInertia());
        info.m_startWorldTransform = from.getCenterOfMassTransform();
        auto rec = std::make_unique<BodyRec>();
        rec->com = b.com;
        rec->body = std::make_unique<btRigidBody>(info);
        btRigidBody& body = *rec->body;
        body.setUserPointer(from.getUserPointer());
        body.setCollisionFlags(from.getCollisionFlags());
        body.setFlags(from.getFlags());
        body.setDamping(from.getLinearDamping(), from.getAngularDamping());
        body.setFriction(from.getFriction());
        body.setRestitution(from.getRestitution());
        body.setLinearFactor(from.getLinearFactor());
        body.setAngularFactor(from.getAngularFactor());
        body.setCcdMotionThreshold(from.getCcdMotionThreshold());
        body.setCcdSweptSphereRadius(from.getCcdSweptSphereRadius());
        body.setSleepingThresholds(0, 0);
        // The body never falls asleep, so a resting scene is still solved in full at each step.
        body.forceActivationState(DISABLE_DEACTIVATION);
        dyn.addRigidBody(&body);
        // Adding a body to the world gives it the world's gravity, so the source body's own value
        // has to be set afterwards.
        body.setGravity(from.getGravity());
        bodies.push_back({&b, std::move(rec)});
        // The record lives on the heap, so this pointer stays good when the vector grows.
        return bodies.back().rec.get();
    }
};

BareBulletTwin::BareBulletTwin(PhysicsWorld& world) {
    world.sync();
    impl_ = std::make_unique<Impl>(world.impl());
    Impl& m = *impl_;
    PhysicsWorld::Impl& src = m.src;
    m.dyn.setGravity(src.dyn->getGravity());
    m.dyn.getSolverInfo() = src.dyn->getSolverInfo();
    m.dyn.setForceUpdateAllAabbs(false);
    // Set before anything is added, because adding an object already looks for overlapping pairs.
    m.dyn.getPairCache()->setOverlapFilterCallback(&src);
    // Static parts first, then bodies, then joints: the order the world adds them in.
    for (auto& c : src.colliders) {
        if (!c->object || !c->inWorld) continue;
        // A throw still cleans up: impl_ is a finished member by now, and its destructor takes out
        // what was copied so far.
        if (c->owner || c->collider->isTrigger()) throw std::invalid_argument("bare twin: triggers are not copied");
        m.copyStatic(*c);
    }
    std::unordered_map<const BodyRec*, BodyRec*> twinOf;
    for (auto& b : src.bodies) {
        if (!b->body || !b->inWorld) continue;
        if (b->rb->isKinematic()) throw std::invalid_argument("bare twin: kinematic bodies are not copied");
        twinOf[b.get()] = m.copyBody(*b);
    }
    for (auto& j : src.joints) {
        if (!j->constraint) continue;
        auto rec = std::make_unique<JointRec>();
        rec->joint = j->joint;  // the component's live fields
        // Joints refer to bodies by record, so the map turns a source record into its twin; at()
        // throws if that body was not copied.
        rec->a = twinOf.at(j->a);
        rec->b = j->b ? twinOf.at(j->b) : nullptr;
        rec->frameA = j->frameA;
        rec->frameB = j->frameB;
        rec->anchorA = j->anchorA;
        rec->anchorB = j->anchorB;
        rec->h = j->h;
        auto c = std::make_unique<JointConstraint>(*rec, *rec->a->body, rec->b ? *rec->b->body : m.fixedBody);
        // Bullet's flag asks whether to disable collision between the two bodies, hence the
        // negation.
        m.dyn.addConstraint(c.get(), !j->joint->enableCollision());
        m.joints.push_back(std::move(rec));
        m.constraints.push_back(std::move(c));
    }
}

BareBulletTwin::~BareBulletTwin() = default;

// Call it before step() to start from the source's present state. Forces are not copied here,
// since step() reads them itself.
void BareBulletTwin::mirror() {
    for (auto& b : impl_->bodies) {
        const btRigidBody& from = *b.src->body;
        btRigidBody& to = *b.rec->body;
        to.setCenterOfMassTransform(from.getCenterOfMassTransform());
        to.setInterpolationWorldTransform(from.getInterpolationWorldTransform());
        to.setLinearVelocity(from.getLinearVelocity());
        to.setAngularVelocity(from.getAngularVelocity());
    }
}

void BareBulletTwin::step(float dt) {
    Impl& m = *impl_;
    const int n = m.src.pw.substeps();
    // With dt 0.02 and 4 substeps, h is 0.005; the joint records need the same value before the
    // solver runs.
    const float h = dt / float(n);
    for (auto& j : m.joints) j->h = h;
    for (int s = 0; s < n; ++s) {
        for (auto& b : m.bodies) {
            // Bullet clears the forces at the end of stepSimulation(), so they are applied again
            // for each substep.
            if (b.src->force != Vec3{}) b.rec->body->applyCentralForce(bt(b.src->force));
            if (b.src->torque != Vec3{}) b.rec->body->applyTorque(bt(b.src->torque));
        }
        // A maximum of 0 substeps makes Bullet take exactly one step of length h, with no time
        // carried over.
        m.dyn.stepSimulation(h, 0, h);
    }
}

Vec3 BareBulletTwin::centerOfMass(const RigidBody& body) const {
    for (auto& b : impl_->bodies)
        if (b.src->rb == &body) return tp3(b.rec->body->getCenterOfMassPosition());
    throw std::invalid_argument("bare twin: not a body of its world");
}

int BareBulletTwin::touchingPairs() const {
    int count = 0;
    btDispatcher& d = impl_->dispatcher;
    for (int i = 0; i < d.getNumManifolds(); ++i) {
        const btPersistentManifold* mf = d.getManifoldByIndexInternal(i);
        for (int k = 0; k < mf->getNumContacts(); ++k)
            if (mf->getContactPoint(k).getDistance() <= 0.005f) {
                ++count;
                break;
            }
    }
    return count;
}

}  // namespace tp
