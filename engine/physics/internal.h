#pragma once
// Private to engine/physics: the records that tie components to Bullet objects.
// Nothing outside this folder includes this header (it pulls in Bullet).

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace tp::physics_detail {

inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 tp3(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat tpq(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// Bullet damps a velocity by (1 - d)^h over a step of h seconds, so a drag
// of k per second is d = 1 - e^-k. In single precision d rounds to exactly 1
// from about 17/s, and Bullet would then stop the body dead every step; such
// a drag is left out of Bullet (d = 0) and the step applies e^-kh itself.
inline bool dragBeyondBullet(float drag) { return drag > 17.0f && btScalar(1) - std::exp(-drag) >= btScalar(1); }
inline btScalar bulletDamping(float drag) {
    drag = std::max(0.0f, drag);
    return dragBeyondBullet(drag) ? btScalar(0) : btScalar(1) - std::exp(-drag);
}

struct BodyRec;
struct JointConstraint;

// What a Bullet collision object's user pointer leads back to.
struct ObjectTag {
    BodyRec* body = nullptr;         // a body's own collision object
    struct ColliderRec* standalone = nullptr;  // a static or trigger collider's own object
};

struct ColliderRec {
    PhysicsWorld::Impl* impl = nullptr;
    Collider* collider = nullptr;
    Ref<Collider> ref;
    uint64_t order = 0;                  // creation order, for stable iteration
    BodyRec* owner = nullptr;            // the body whose shape (or trigger) this is
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::vector<int> meshIndices;        // copy Bullet reads from
    std::vector<btScalar> meshVertices;
    // Own collision object for static colliders and all triggers.
    std::unique_ptr<btCollisionObject> object;
    BodyRec* objectOwner = nullptr;      // what `object` was set up for
    bool objectTrigger = false;
    ObjectTag tag;
    int childIndex = -1;                 // index in the owner's compound (solid colliders)
    btTransform rel = btTransform::getIdentity();  // pose relative to the owner's body frame
    Vec3 shapeScale{1, 1, 1};            // object scale the shape was built with
    uint64_t version = 0;                // object world version last mirrored (static)
    bool shapeDirty = true;
    int filterLayer = -1;                // layer last seen by the broadphase filter
    bool inWorld = false;

    GameObject& gameObject() const { return collider->gameObject(); }
    bool solid() const { return !collider->isTrigger(); }
};

struct BodyRec {
    PhysicsWorld::Impl* impl = nullptr;
    RigidBody* rb = nullptr;
    Ref<RigidBody> ref;
    uint64_t order = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btCollisionShape* shapeInUse = nullptr;
    std::unique_ptr<btEmptyShape> empty;
    ObjectTag tag;
    std::vector<ColliderRec*> solids;    // child order of the compound
    std::vector<ColliderRec*> triggers;  // triggers riding on this body
    Vec3 com;                            // centre of mass in the body frame (object axes, world units)
    int depth = 0;
    uint64_t version = 0;                // object world version after the last write-back
    bool shapeDirty = true;
    bool inWorld = false;
    int filterLayer = -1, filterGroup = 0;
    bool filterKinematic = false;
    // Kinematic motion over the substeps of one step.
    bool kinematicMove = false;
    btTransform kinStart, kinEnd;
    Vec3 force, torque;                  // continuous, for this step
    btVector3 preVel{0, 0, 0};           // linear velocity before the current step

    GameObject& gameObject() const { return rb->gameObject(); }
    bool kinematic() const { return rb->isKinematic(); }
    // World pose of the body frame (object position and rotation, no scale).
    btTransform frame() const;
    // The same frame as the simulation has it (from the centre of mass).
    btTransform simulatedFrame() const;
    // Triggers riding on the body to its simulated frame.
    void moveTriggers() const;
};

struct JointRec {
    PhysicsWorld::Impl* impl = nullptr;
    ConfigurableJoint* joint = nullptr;
    Ref<ConfigurableJoint> ref;
    uint64_t order = 0;
    std::unique_ptr<JointConstraint> constraint;
    BodyRec* a = nullptr;  // this object's body
    BodyRec* b = nullptr;  // connected body, null for the world
    bool dirty = true;
    bool warned = false;
    // Joint frame rotations in each body frame, and anchors in each body frame
    // (world space for the world side).
    btQuaternion frameA, frameB;
    btVector3 anchorA, anchorB;
    float h = 0.005f;  // substep length, for the drive rows
};

inline const ObjectTag* tagOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjectTag*>(o->getUserPointer()) : nullptr;
}

// Ordered key of a collider pair.
using PairKey = std::pair<uint64_t, uint64_t>;
inline uint64_t slotKey(const Object* o) {
    SlotId s = o->slotId();
    return (uint64_t(s.index) << 32) | s.generation;
}
inline PairKey pairKey(const Object* a, const Object* b) {
    uint64_t x = slotKey(a), y = slotKey(b);
    return x < y ? PairKey{x, y} : PairKey{y, x};
}
struct PairHash {
    size_t operator()(const PairKey& k) const { return std::hash<uint64_t>()(k.first * 0x9e3779b97f4a7c15ull ^ k.second); }
};

// The drive and limit rows of one configurable joint.
struct JointConstraint : btTypedConstraint {
    JointConstraint(JointRec& rec, btRigidBody& a, btRigidBody& b);
    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

    struct Row {
        btVector3 linA, angA, linB, angB;
        btScalar rhs, cfm, lo, hi;
    };
    JointRec& rec;
    // The joint frames' rotations as matrices, made once: the frames are fixed
    // while the constraint exists.
    btMatrix3x3 frameA, frameB;
    static constexpr int kMaxRows = 18;  // per axis: two limit rows and a drive row
    Row rows[kMaxRows];
    int rowCount = 0;
    void buildRows();
};

// Joint-space state shared by the rows and the component's reads.
struct JointState {
    btVector3 pA, pB;             // world anchors
    btMatrix3x3 FA, FB;           // world joint frames (columns: the joint's x, y, z axes)
    btQuaternion rel;             // FB⁻¹·FA: current rotation relative to rest
    btVector3 offset;             // anchor offset in B's joint frame
};
JointState jointState(const JointRec& rec);
// The same, with the joint frames (rec.frameA, rec.frameB) as matrices.
JointState jointState(const JointRec& rec, const btMatrix3x3& frameA, const btMatrix3x3& frameB);

// Friction and bounciness of a touching pair: the average of the two. Bullet
// keeps these hooks process-wide; they are pure functions of the two objects'
// own values, so every world may set them and none can affect another. The
// gContact* hooks stay unset: what a world does with its contacts lives in its
// own Dispatcher and DynamicsWorld below.
void installCombineRules();

// Level floors and planks are at least this thick; continuous collision is
// tuned so that no part gets through one.
constexpr btScalar kThinnestPlank = 0.05f;

// Keeps contact points up to kSpeculative apart (Bullet scales the distance
// down with the shape's size, to 3 mm for a leg capsule): the solver treats
// such points as speculative and stops fast parts before they sink into what
// they are about to hit. Not for bouncy pairs: a speculative stop comes before
// the impact, so nothing would be left to bounce back.
struct Dispatcher : btCollisionDispatcher {
    static constexpr btScalar kSpeculative = 0.04f;
    using btCollisionDispatcher::btCollisionDispatcher;
    btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override;
};

// Drops the contact points of ignored collider pairs before each solve: the
// broadphase can only keep whole bodies apart, and a body's parts are one
// Bullet object.
struct DynamicsWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    const PhysicsWorld::Impl* impl = nullptr;
    void solveConstraints(btContactSolverInfo& info) override;
    // The swept-motion contacts of the last substep (they live until the next one).
    void dropPredictiveContacts() { releasePredictiveContacts(); }
};

// Volume and inertia per unit mass about the centre (shape axes) of a solid collider.
struct MassShape {
    float volume = 0;
    btVector3 inertiaPerMass{0, 0, 0};
};
MassShape massShapeOf(const Collider& c, Vec3 scale);

// A capsule's scale along its axis and across it (the larger of the other two),
// from the object's absolute scale.
struct CapsuleScale {
    float along = 1, across = 1;
};
CapsuleScale capsuleScale(CapsuleAxis axis, Vec3 absScale);

// Swing-twist split of a rotation about the x axis: x = twist angle, y and z =
// the swing's rotation vector (radians).
btVector3 twistSwing(btQuaternion q);

}  // namespace tp::physics_detail

namespace tp {

struct PhysicsWorld::Impl : btOverlapFilterCallback {
    using BodyRec = physics_detail::BodyRec;
    using ColliderRec = physics_detail::ColliderRec;
    using JointRec = physics_detail::JointRec;
    using PairKey = physics_detail::PairKey;

    Impl(PhysicsWorld& pw, World& world);
    ~Impl() override;

    PhysicsWorld& pw;
    World& world;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;  // a Dispatcher (physics_world.cpp)
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<physics_detail::DynamicsWorld> dyn;
    std::unique_ptr<btEmptyShape> fixedShape;
    std::unique_ptr<btRigidBody> fixedBody;  // the world side of world-anchored joints

    std::vector<std::unique_ptr<BodyRec>> bodies;       // creation order
    std::vector<BodyRec*> writeOrder;                    // parents before children
    std::vector<std::unique_ptr<ColliderRec>> colliders; // creation order
    std::vector<std::unique_ptr<JointRec>> joints;
    std::vector<std::unique_ptr<btCollisionShape>> graveyard;  // freed after the next rebuild
    uint64_t nextOrder = 1;
    bool ownershipDirty = true;
    bool anyShapeDirty = true;
    bool anyJointDirty = true;
    LayerTable layers;
    std::set<PairKey> ignored;

    struct Hit {
        Ref<Collider> a, b;
        btVector3 point, normalOnB;
        btVector3 relVel;  // a's body velocity minus b's
        bool trigger;
        physics_detail::PairKey key;
    };
    std::vector<Hit> hits;
    std::unordered_set<PairKey, physics_detail::PairHash> hitKeys, prevKeys;

    // registration
    void addBody(RigidBody& rb);
    void removeBody(RigidBody& rb);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addJoint(ConfigurableJoint& j);
    void removeJoint(ConfigurableJoint& j);

    // sync pieces
    void sync();
    void resolveOwnership();
    void rebuildBody(BodyRec& b);
    bool resizeInPlace(BodyRec& b);  // false when the body must be rebuilt
    btVector3 massProperties(BodyRec& b, btVector3& com);  // inertia; solids' poses must be set
    void buildShape(ColliderRec& c);
    void updateStandalone(ColliderRec& c);
    void buildJoint(JointRec& j);
    void unbuildJoint(JointRec& j);
    void addBodyToWorld(BodyRec& b);
    void removeBodyFromWorld(BodyRec& b);
    void refreshPairs(btCollisionObject* o);
    void refreshBodyFlags(BodyRec& b);  // kinematic, gravity, damping, ccd
    btTransform colliderFrame(const ColliderRec& c) const;  // world pose of the shape

    void step(float dt);
    void writeBack();         // body poses to their objects, kinematic glides end
    void writeDynamicPoses(); // dynamic bodies' poses to their objects
    void resetCaches();       // the snapshot sync point (physics_state.h)
    void sortWriteOrder();    // parents before children
    void collectHits();
    void deliverEvents();

    ColliderRec* colliderOf(const btCollisionObject* o, int index) const;
    BodyRec* bodyOfObject(const btCollisionObject* o) const;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    void dropIgnoredContacts() const;
    bool layersCollide(int a, int b) const { return layers.collides(a, b); }
};

}  // namespace tp
