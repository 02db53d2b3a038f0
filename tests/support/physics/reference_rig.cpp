/*
 * Builds the same four-legged rig twice over: once from game objects and components, once directly
 * from Bullet objects. Both take their sizes, masses and drives from the same parameters and
 * helpers, so their costs and motion can be compared. A rig is a seat with four legs of two
 * capsules each, every capsule jointed to the part above it. Bodies and joints are created leg by
 * leg, upper before lower, and that order gives the joint index used by setTarget().
 */
#include "tests/support/physics/reference_rig.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/internal.h"
#include "engine/physics/physics.h"

namespace tp {

using namespace physics_detail;

namespace {
// Corner offsets of the legs under the seat, in leg order (left-back,
// left-front, right-front, right-back).
Vec3 legCorner(int k, const ReferenceRigParams& p) {
    // The legs stand two radii in from the seat's edge: a seat 0.4 wide with radius 0.02 puts them
    // at 0.2 - 0.04 = 0.16 from the middle.
    float x = p.seatSize.x * 0.5f - p.segmentRadius * 2, z = p.seatSize.z * 0.5f - p.segmentRadius * 2;
    const float sx[4] = {-1, -1, 1, 1}, sz[4] = {-1, 1, 1, -1};
    return {sx[k] * x, 0, sz[k] * z};
}

float seatHeight(const ReferenceRigParams& p) { return 2 * p.segmentLength + p.seatSize.y * 0.5f; }

void setDrives(ConfigurableJoint& j, const ReferenceRigParams& p) {
    j.angularXDrive = {p.spring, p.damper, FLT_MAX};
    j.angularYZDrive = {p.spring, p.damper, FLT_MAX};
}
}  // namespace

ReferenceRig buildReferenceRig(World& world, Vec3 at, int group, const ReferenceRigParams& p) {
    ReferenceRig rig;
    rig.root = world.instantiate(
        [&](GameObject& root) {
            root.transform().setPosition(at);
            GameObject* seat = world.createObject("Seat", &root);
            seat->setTag("Chair");
            seat->transform().setLocalPosition({0, seatHeight(p), 0});
            seat->addComponent<BoxCollider>()->setSize(p.seatSize);
            rig.seat = seat->addComponent<RigidBody>();
            rig.seat->setMass(p.seatMass);
            rig.seat->setCollisionGroup(group);
            for (int k = 0; k < 4; ++k) {
                // The upper segment hangs from the seat; parent then moves down, so the lower one
                // hangs from the upper.
                RigidBody* parent = rig.seat;
                Vec3 top = legCorner(k, p) + Vec3{0, 2 * p.segmentLength, 0};
                for (int s = 0; s < 2; ++s) {
                    GameObject* seg = world.createObject("Leg" + std::to_string(k) + (s ? "Lower" : "Upper"), &root);
                    seg->setLayer(p.legLayer);
                    // With segments of 0.2 the leg's top is at 0.4, the upper centre at 0.3 and
                    // the lower at 0.1.
                    seg->transform().setLocalPosition(top - Vec3{0, p.segmentLength * (float(s) + 0.5f), 0});
                    auto* cap = seg->addComponent<CapsuleCollider>();
                    cap->setRadius(p.segmentRadius);
                    cap->setHeight(p.segmentLength);
                    auto* body = seg->addComponent<RigidBody>();
                    body->setMass(p.segmentMass);
                    body->setCollisionGroup(group);
                    body->setContinuousCollision(true);
                    auto* j = seg->addComponent<ConfigurableJoint>();
                    j->setConnectedBody(parent);
                    // The joint sits at the segment's upper end, where it meets its parent.
                    j->setAnchor({0, p.segmentLength * 0.5f, 0});
                    setDrives(*j, p);
                    // Leg k, segment s lands at index 2k + s: the lower half of leg 2 is 5.
                    rig.segments.push_back(body);
                    rig.joints.push_back(j);
                    parent = body;
                }
            }
        },
        "Rig", nullptr);
    return rig;
}

// ------------------------------------------------------------------ bare Bullet

struct RawBulletRigs::Impl {
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};  // the layer's contact settings
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dyn{&dispatcher, &broadphase, &solver, &config};
    btStaticPlaneShape plane{btVector3(0, 1, 0), 0};
    btCollisionObject ground;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<BodyRec>> bodies;  // own their Bullet bodies; the joint rows read them
    std::vector<std::unique_ptr<ConfigurableJoint>> params;  // the joints' drive fields only
    std::vector<std::unique_ptr<JointRec>> jointRecs;
    std::vector<std::unique_ptr<JointConstraint>> constraints;
    std::vector<BodyRec*> seats;
    int substeps = PhysicsWorld::kDefaultSubsteps;

    // Same collision rule as the component layer: one rig's parts never touch.
    struct Filter : btOverlapFilterCallback {
        // This replaces Bullet's usual mask test, so groups are compared as plain numbers and the
        // masks of -1 given to the world have no say.
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
            return a->m_collisionFilterGroup != b->m_collisionFilterGroup;
        }
    } filter;

    BodyRec* addBody(btCollisionShape* shape, float mass, const btVector3& inertia, const btVector3& pos, int group,
                     float ccdRadius) {
        // Takes ownership of the shape, which the caller passes in fresh from new.
        shapes.emplace_back(shape);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), pos);
        auto rec = std::make_unique<BodyRec>();
        rec->body = std::make_unique<btRigidBody>(info);
        btRigidBody& body = *rec->body;
        // Bullet multiplies the spin by (1 - damping) to the power of the time step. 1 -
        // exp(-0.05) is about 0.0488, which makes the spin decay as exp(-0.05 t), whatever the
        // substep length.
        body.setDamping(0, 1 - std::exp(-0.05f));
        body.setFriction(0.6f);
        body.forceActivationState(DISABLE_DEACTIVATION);
        // The seat passes 0 and goes without continuous collision. For a leg the swept sphere is
        // kept smaller than the capsule: radius 0.02 gives 0.016.
        if (ccdRadius > 0) {
            body.setCcdMotionThreshold(std::min(Dispatcher::kSpeculative, ccdRadius + 0.5f * kThinnestPlank));
            body.setCcdSweptSphereRadius(ccdRadius * 0.8f);
        }
        dyn.addRigidBody(&body, group, -1);
        bodies.push_back(std::move(rec));
        return bodies.back().get();
    }
};

RawBulletRigs::RawBulletRigs(int rigCount, int substeps, const ReferenceRigParams& p) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.substeps = substeps;
    m.dyn.setGravity(btVector3(0, -9.81f, 0));
    m.dyn.getSolverInfo().m_numIterations = PhysicsWorld::kDefaultSolverIterations;
    m.dyn.setForceUpdateAllAabbs(false);
    m.dyn.getPairCache()->setOverlapFilterCallback(&m.filter);
    m.ground.setCollisionShape(&m.plane);
    m.ground.setFriction(0.6f);
    m.dyn.addCollisionObject(&m.ground, 1 << 15, -1);
    m.ground.forceActivationState(ISLAND_SLEEPING);
    // The joint rows get their time step here and step() does not change it, so it fits calls with
    // dt 0.02.
    const float h = 0.02f / float(substeps);
    for (int r = 0; r < rigCount; ++r) {
        // Ten rigs to a row, 1.5 apart: rig 23 stands at x 4.5, z 3.
        btVector3 at(float(r % 10) * 1.5f, 0, float(r / 10) * 1.5f);
        // Groups run from 1 to 14 and then repeat, clear of the ground's 1 << 15. Rigs 0 and 14
        // share group 1 and pass through each other, but they start more than 6 units apart.
        int group = 1 + (r % 14);
        btVector3 he = bt(p.seatSize * 0.5f);
        // Moments of a solid box from its half extents: mass 3 with 0.02 and 0.2 gives 3 * (0.0004
        // + 0.04) / 3 = 0.0404.
        btVector3 seatInertia(p.seatMass * (he.y() * he.y() + he.z() * he.z()) / 3,
                              p.seatMass * (he.x() * he.x() + he.z() * he.z()) / 3,
                              p.seatMass * (he.x() * he.x() + he.y() * he.y()) / 3);
        auto* box = new btBoxShape(btVector3(1, 1, 1));
        box->setMargin(0.004f);
        // The box is made with half extents of 1, so scaling by he gives it the seat's size.
        box->setLocalScaling(he);
        BodyRec* seat = m.addBody(box, p.seatMass, seatInertia, at + btVector3(0, seatHeight(p), 0), group, 0);
        m.seats.push_back(seat);
        for (int k = 0; k < 4; ++k) {
            BodyRec* parent = seat;
            Vec3 top = legCorner(k, p) + Vec3{0, 2 * p.segmentLength, 0};
            for (int s = 0; s < 2; ++s) {
                // The segment length includes the round caps: 0.2 with radius 0.02 leaves hh at
                // 0.08, a cylinder of 0.16 plus two caps of 0.02.
                float rr = p.segmentRadius, hh = p.segmentLength * 0.5f - rr;
                CapsuleCollider shapeOnly;  // same mass properties as the component layer's
                shapeOnly.setRadius(rr);
                shapeOnly.setHeight(p.segmentLength);
                btVector3 inertia = massShapeOf(shapeOnly, Vec3::one()).inertiaPerMass * p.segmentMass;
                btVector3 pos = at + bt(top - Vec3{0, p.segmentLength * (float(s) + 0.5f), 0});
                BodyRec* seg = m.addBody(new btCapsuleShape(rr, 2 * hh), p.segmentMass, inertia, pos, group, rr);
                auto params = std::make_unique<ConfigurableJoint>();
                setDrives(*params, p);
                auto rec = std::make_unique<JointRec>();
                rec->joint = params.get();
                rec->a = seg;
                rec->b = parent;
                rec->frameA = btQuaternion::getIdentity();
                rec->frameB = btQuaternion::getIdentity();
                rec->anchorA = btVector3(0, p.segmentLength * 0.5f, 0);
                // The joint point in the parent's own space. Bodies start unrotated, so anchorA
                // can be added to pos directly. For an upper segment this comes to half the seat's
                // thickness below its centre, for a lower one to half a segment below.
                rec->anchorB = parent->body->getCenterOfMassTransform().inverse() * (pos + rec->anchorA);
                rec->h = h;
                auto c = std::make_unique<JointConstraint>(*rec, *seg->body, *parent->body);
                m.dyn.addConstraint(c.get(), true);
                m.params.push_back(std::move(params));
                m.jointRecs.push_back(std::move(rec));
                m.constraints.push_back(std::move(c));
                parent = seg;
            }
        }
    }
}

// The ground, bodies and constraints are declared after dyn and are destroyed before it, so they
// have to leave the world first.
RawBulletRigs::~RawBulletRigs() {
    Impl& m = *impl_;
    for (auto& c : m.constraints) m.dyn.removeConstraint(c.get());
    for (auto& b : m.bodies) m.dyn.removeRigidBody(b->body.get());
    m.dyn.removeCollisionObject(&m.ground);
}

void RawBulletRigs::setTarget(int joint, Quat target) {
    // Each rig adds eight joints, so one index steps through the same joint of all rigs: 3, the
    // lower half of leg 1, sets 3, 11, 19 and so on.
    for (size_t i = size_t(joint); i < impl_->params.size(); i += 8) impl_->params[i]->targetRotation = target;
}

void RawBulletRigs::step(float dt) {
    float h = dt / float(impl_->substeps);
    // As in the twin, 0 as the maximum makes each call a single step of length h.
    for (int s = 0; s < impl_->substeps; ++s) impl_->dyn.stepSimulation(h, 0, h);
}

// The index is not checked and must be below the rig count given to the constructor.
Vec3 RawBulletRigs::seatPosition(int rig) const {
    return tp3(impl_->seats[size_t(rig)]->body->getCenterOfMassPosition());
}

}  // namespace tp
