/*
 * Simulates a joint with three linear and three angular axes, each locked, limited or free,
 * between a body and another body or the world. In each solver pass jointState measures how the
 * two joint frames stand to each other, buildRows turns that into constraint rows, and getInfo1
 * and getInfo2 hand these to Bullet. Motions, limits, drives and targets are read from the
 * component each time, so changing them needs no rebuild. Anchors, axes, the connected body and
 * the collision setting go through setters that mark the joint dirty, and sync then builds it
 * again.
 */
#include "engine/physics/configurable_joint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/internal.h"

namespace tp {

using namespace physics_detail;

namespace physics_detail {

namespace {
// Rigid rows take out their whole error within a substep (Bullet's 20% lets
// joints stretch; 80% left a stiffly driven leg 3 mm longer at the 99th
// percentile with eight iterations).
constexpr btScalar kErp = 1.0f;
// Above this softness the solver's iteration for an implicit row no longer
// converges; such soft springs are stable as explicit impulses instead.
constexpr btScalar kMaxSoftness = 0.5f;

btScalar driveComponent(const Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// A drive needs a spring or a damper and also some force to work with; otherwise it gets no row.
bool driven(const JointDrive& d) { return (d.positionSpring > 0 || d.positionDamper > 0) && d.maximumForce > 0; }
}  // namespace

// Splits a rotation into a twist about x and a swing without twist. Returns radians: the twist in
// x, and the swing's rotation vector in y and z. A quarter turn about x gives (1.571, 0, 0).
btVector3 twistSwing(btQuaternion q) {
    // q and -q are the same rotation; w ≥ 0 picks the shorter way round and keeps the twist within
    // ±π.
    if (q.w() < 0) q = -q;
    btScalar tx = q.x(), tw = q.w();
    btScalar n = std::sqrt(tx * tx + tw * tw);
    btScalar twist = 0;
    btQuaternion swing = q;
    // Near zero for a half turn about an axis across x, where the twist is undefined; it stays 0
    // and the whole rotation counts as swing.
    if (n > 1e-9f) {
        tx /= n;
        tw /= n;
        twist = 2 * std::atan2(tx, tw);
        swing = q * btQuaternion(-tx, 0, 0, tw);  // q · twist⁻¹
    }
    if (swing.w() < 0) swing = -swing;
    btVector3 v(swing.x(), swing.y(), swing.z());
    btScalar s = v.length();
    // For tiny angles 2·atan2(s, w)/s tends to 2, so the limit is used instead of dividing by
    // zero. The x part is zero once the twist is removed, so only y and z are returned.
    btVector3 rv = s > 1e-9f ? v * (2 * std::atan2(s, swing.w()) / s) : v * 2;
    return {twist, rv.y(), rv.z()};
}

// For the component's queries, which convert the frames on each call; buildRows passes the
// matrices kept by the constraint.
JointState jointState(const JointRec& rec) {
    return jointState(rec, btMatrix3x3(rec.frameA), btMatrix3x3(rec.frameB));
}

// Measures both anchors and joint frames in world space, then A's frame as seen from B's. Needs
// rec.a and its body to exist.
JointState jointState(const JointRec& rec, const btMatrix3x3& frameA, const btMatrix3x3& frameB) {
    // Frames as matrices: the axes are their columns, and the body bases are
    // used as they are rather than turned into quaternions per joint.
    JointState st;
    const btTransform& ta = rec.a->body->getCenterOfMassTransform();
    // Anchors are stored from the object's origin but Bullet's transform starts at the centre of
    // mass. Anchor (0, 1, 0) with com (0, 0.4, 0) becomes (0, 0.6, 0).
    st.pA = ta * (rec.anchorA - bt(rec.a->com));
    st.FA = ta.getBasis() * frameA;
    if (rec.b) {
        const btTransform& tb = rec.b->body->getCenterOfMassTransform();
        st.pB = tb * (rec.anchorB - bt(rec.b->com));
        st.FB = tb.getBasis() * frameB;
    } else {
        // With no second body, the anchor and frame are already in world space.
        st.pB = rec.anchorB;
        st.FB = frameB;
    }
    st.FB.transposeTimes(st.FA).getRotation(st.rel);
    st.rel.normalize();
    st.offset = (st.pA - st.pB) * st.FB;  // FBᵀ·(pA − pB)
    return st;
}

// The frames are copied here, so a changed axis takes effect only with a new constraint. The
// record is held by reference and must outlive this object.
JointConstraint::JointConstraint(JointRec& r, btRigidBody& a, btRigidBody& b)
    : btTypedConstraint(D6_CONSTRAINT_TYPE, a, b), rec(r), frameA(r.frameA), frameB(r.frameB) {}

// Bullet asks for the row count first and then calls getInfo2, so the rows are built here and only
// copied there.
void JointConstraint::getInfo1(btConstraintInfo1* info) {
    buildRows();
    info->m_numConstraintRows = rowCount;
    info->nub = 0;
}

void JointConstraint::getInfo2(btConstraintInfo2* info) {
    // rowskip is the distance, in scalars, from one row to the next in Bullet's arrays.
    int skip = info->rowskip;
    for (int i = 0; i < rowCount; ++i) {
        const Row& r = rows[i];
        for (int k = 0; k < 3; ++k) {
            info->m_J1linearAxis[i * skip + k] = r.linA[k];
            info->m_J1angularAxis[i * skip + k] = r.angA[k];
            info->m_J2linearAxis[i * skip + k] = r.linB[k];
            info->m_J2angularAxis[i * skip + k] = r.angB[k];
        }
        info->m_constraintError[i * skip] = r.rhs;
        info->cfm[i * skip] = r.cfm;
        info->m_lowerLimit[i * skip] = r.lo;
        info->m_upperLimit[i * skip] = r.hi;
    }
}

// Writes the rows in a fixed order: linear axes, then angular axes, and on each axis the limit
// before the drive. An early return leaves no rows, so the joint does nothing in that pass.
void JointConstraint::buildRows() {
    rowCount = 0;
    if (!rec.a || !rec.joint) return;
    const ConfigurableJoint& j = *rec.joint;
    btRigidBody& A = getRigidBodyA();
    btRigidBody& B = getRigidBodyB();
    // Until a substep length is set, 5 ms stands in, which also avoids dividing by zero.
    const btScalar h = rec.h > 0 ? rec.h : btScalar(0.005f);
    const btScalar fps = 1 / h;
    JointState st = jointState(rec, frameA, frameB);
    btVector3 rA = st.pA - A.getCenterOfMassPosition();
    btVector3 rB = st.pB - B.getCenterOfMassPosition();
    const btMatrix3x3& IA = A.getInvInertiaTensorWorld();
    const btMatrix3x3& IB = B.getInvInertiaTensorWorld();
    btScalar mA = A.getInvMass(), mB = B.getInvMass();
    if (mA == 0 && mB == 0) return;  // nothing here can move

    // Rows are written in place: this runs for every joint every substep.
    auto linRow = [&](const btVector3& ax, btScalar rhs, btScalar cfm, btScalar lo, btScalar hi) {
        // Rows past the capacity are dropped.
        if (rowCount == kMaxRows) return;
        Row& r = rows[rowCount++];
        r.linA = ax;
        // The lever arms turn spin into speed at the anchor: the row measures how fast A's anchor
        // moves along ax relative to B's. The opposite signs for B give it the equal and opposite
        // impulse.
        r.angA = rA.cross(ax);
        r.linB = -ax;
        r.angB = -rB.cross(ax);
        r.rhs = rhs, r.cfm = cfm, r.lo = lo, r.hi = hi;
    };
    auto angRow = [&](const btVector3& ax, btScalar rhs, btScalar cfm, btScalar lo, btScalar hi) {
        if (rowCount == kMaxRows) return;
        Row& r = rows[rowCount++];
        r.linA.setZero();
        r.angA = ax;
        r.linB.setZero();
        r.angB = -ax;
        r.rhs = rhs, r.cfm = cfm, r.lo = lo, r.hi = hi;
    };
    // One spring-damper row, implicitly integrated: the row's velocity target
    // and softness make the solver's impulse equal h·(k·(e − h·v') + d·(vt − v')).
    auto drive = [&](bool angular, const btVector3& ax, btScalar e, btScalar vt, btScalar vcur,
                     const JointDrive& d, btScalar D) {
        // D is the speed gained along the row per unit of impulse; at zero neither body can
        // respond.
        if (!driven(d) || D <= 0) return;
        btScalar k = std::max(0.0f, d.positionSpring), c = std::max(0.0f, d.positionDamper);
        // The solver works in impulses, so a force of 100 over 0.005 s becomes 0.5. A maximum near
        // FLT_MAX means no limit.
        btScalar imp = d.maximumForce >= FLT_MAX * 0.5f ? SIMD_INFINITY : d.maximumForce * h;
        btScalar denom = k * h + c;
        // The softness is relative to D. With h = 0.005 and D = 1, a spring of 100000 and damper
        // of 1000 give denom 1500 and 0.133, an implicit row; 1000 and 10 give denom 15 and 13.3,
        // which takes the explicit branch.
        btScalar cfm = 1 / (h * denom * D);
        if (cfm > kMaxSoftness) {
            // Equal lower and upper bounds make the solver apply exactly this impulse. Spring
            // 1000, error 0.1, h = 0.005 and no relative speed give 0.5.
            btScalar lambda = std::clamp(h * (k * e + c * (vt - vcur)), -imp, imp);
            if (angular) angRow(ax, 0, 0, lambda, lambda);
            else linRow(ax, 0, 0, lambda, lambda);
            return;
        }
        // Limits how fast a large error is closed, but leaves room for the requested target speed
        // on top.
        btScalar cap = std::max(0.0f, j.maxDriveSpeed) + std::fabs(vt);
        btScalar rhs = std::clamp((k * e + c * vt) / denom, -cap, cap);
        if (angular) angRow(ax, rhs, cfm, -imp, imp);
        else linRow(ax, rhs, cfm, -imp, imp);
    };
    // Inequality rows keeping a coordinate p within [lo, hi]. Both sides are
    // always present: a row may only stop motion, and inside the range its
    // target lets the joint come up to the limit within the substep, so a
    // drive cannot carry it through between two checks.
    auto limit = [&](bool angular, const btVector3& ax, btScalar p, btScalar lo, btScalar hi) {
        auto row = [&](btScalar rhs, btScalar lo2, btScalar hi2) {
            if (angular) angRow(ax, rhs, 0, lo2, hi2);
            else linRow(ax, rhs, 0, lo2, hi2);
        };
        // A closed range becomes one two-sided row that pulls to its middle, instead of two
        // opposing ones.
        if (hi - lo < 1e-6f) {
            row(kErp * fps * ((lo + hi) * 0.5f - p), -SIMD_INFINITY, SIMD_INFINITY);
            return;
        }
        btScalar up = hi - p, down = lo - p;
        // The upper side may only push down. At p = 0.3 with a limit of 0.5 and h = 0.005, speeds
        // up to 40 pass freely, which just reaches the limit in one substep. As kErp is 1 both
        // cases give the same value; a lower kErp would soften only the correction of an
        // overshoot.
        row(up < 0 ? kErp * fps * up : fps * up, -SIMD_INFINITY, 0);
        row(down > 0 ? kErp * fps * down : fps * down, 0, SIMD_INFINITY);
    };

    // Linear axes, in the connected side's joint frame.
    const JointMotion lin[3] = {j.xMotion, j.yMotion, j.zMotion};
    const JointDrive* linDrive[3] = {&j.xDrive, &j.yDrive, &j.zDrive};
    const bool anyLinearFree =
        lin[0] != JointMotion::Locked || lin[1] != JointMotion::Locked || lin[2] != JointMotion::Locked;
    // Only drives read this speed, and a locked axis has none, so a fully locked joint skips the
    // work.
    const btVector3 vrel =
        anyLinearFree ? A.getVelocityInLocalPoint(rA) - B.getVelocityInLocalPoint(rB) : btVector3(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        btVector3 ax = st.FB.getColumn(i);
        btScalar o = st.offset[i];
        if (lin[i] == JointMotion::Locked) {
            // Asks for the speed that closes the offset in one substep: 0.002 off at h = 0.005
            // gives -0.4.
            linRow(ax, -kErp * fps * o, 0, -SIMD_INFINITY, SIMD_INFINITY);
            continue;
        }
        if (lin[i] == JointMotion::Limited) {
            // A negative limit counts as zero, which closes the range.
            btScalar L = std::max(0.0f, j.linearLimit.limit);
            limit(false, ax, o, -L, L);
        }
        btVector3 ca = rA.cross(ax), cb = rB.cross(ax);
        // Inverse masses plus what each body's rotation adds through its lever arm. A limited axis
        // comes here too, so it can have a limit and a drive at once.
        btScalar D = mA + mB + ca.dot(IA * ca) + cb.dot(IB * cb);
        drive(false, ax, driveComponent(j.targetPosition, i) - o, driveComponent(j.targetVelocity, i), vrel.dot(ax),
              *linDrive[i], D);
    }

    // Angular axes, in this body's joint frame. Errors come from quaternions:
    // twist about x, swing for y and z.
    const JointMotion ang[3] = {j.angularXMotion, j.angularYMotion, j.angularZMotion};
    // Each split costs two arc tangents: only the ones some axis reads are made.
    bool anyLocked = false, anyLimited = false, anyDrive = false;
    for (int i = 0; i < 3; ++i) {
        anyLocked |= ang[i] == JointMotion::Locked;
        anyLimited |= ang[i] == JointMotion::Limited;
        // The y and z axes share one drive; x has its own.
        anyDrive |= ang[i] != JointMotion::Locked && driven(i == 0 ? j.angularXDrive : j.angularYZDrive);
    }
    btQuaternion relInv = st.rel.inverse();
    // The rotation still to go from the current pose to the target, in A's joint frame, which is
    // why the rows below use the columns of FA.
    btVector3 err = anyDrive ? twistSwing(relInv * bt(j.targetRotation).normalized()) : btVector3(0, 0, 0);
    btVector3 back = anyLocked ? twistSwing(relInv) : btVector3(0, 0, 0);
    btVector3 pos = anyLimited ? twistSwing(st.rel) : btVector3(0, 0, 0);
    btVector3 wrel = A.getAngularVelocity() - B.getAngularVelocity();
    for (int i = 0; i < 3; ++i) {
        btVector3 ax = st.FA.getColumn(i);
        if (ang[i] == JointMotion::Locked) {
            // No minus sign here, unlike the linear rows: back is already the way home, not the
            // distance strayed.
            angRow(ax, kErp * fps * back[i], 0, -SIMD_INFINITY, SIMD_INFINITY);
            continue;
        }
        if (ang[i] == JointMotion::Limited) {
            btScalar lo, hi;
            if (i == 0) {
                lo = j.lowAngularXLimit.limit * kDegToRad;
                hi = j.highAngularXLimit.limit * kDegToRad;
            } else {
                const SoftJointLimit& l = i == 1 ? j.angularYLimit : j.angularZLimit;
                // Swing limits are symmetric and their sign is ignored: 30 and -30 both allow ±30
                // degrees. Twist has separate low and high limits.
                hi = std::fabs(l.limit) * kDegToRad;
                lo = -hi;
            }
            // Low and high limits given the wrong way round still form a valid range.
            limit(true, ax, pos[i], std::min(lo, hi), std::max(lo, hi));
        }
        // Pure rotation: masses and lever arms play no part, only the inverse inertia about the
        // axis.
        btScalar D = ax.dot(IA * ax) + ax.dot(IB * ax);
        drive(true, ax, err[i], driveComponent(j.targetAngularVelocity, i), wrel.dot(ax),
              i == 0 ? j.angularXDrive : j.angularYZDrive, D);
    }
}

}  // namespace physics_detail

// ------------------------------------------------------------------ component

ConfigurableJoint::~ConfigurableJoint() {
    if (rec_) rec_->impl->removeJoint(*this);
}

RigidBody* ConfigurableJoint::connectedBody() const { return connectedBody_.get(); }

// Nothing is rebuilt here. sync looks for dirty joints only when the world's flag is set, so both
// are raised, and several edits before a step cost one rebuild.
void ConfigurableJoint::structureChanged() {
    if (!rec_) return;
    rec_->dirty = true;
    rec_->impl->anyJointDirty = true;
}

void ConfigurableJoint::setConnectedBody(RigidBody* body) {
    connectedBody_ = body;
    structureChanged();
}
void ConfigurableJoint::setAnchor(Vec3 a) { anchor_ = a; structureChanged(); }
void ConfigurableJoint::setConnectedAnchor(Vec3 a) { connectedAnchor_ = a; structureChanged(); }
void ConfigurableJoint::setAutoConfigureConnectedAnchor(bool on) { autoConnectedAnchor_ = on; structureChanged(); }
void ConfigurableJoint::setAxis(Vec3 a) { axis_ = a; structureChanged(); }
void ConfigurableJoint::setSecondaryAxis(Vec3 a) { secondaryAxis_ = a; structureChanged(); }
void ConfigurableJoint::setEnableCollision(bool on) { enableCollision_ = on; structureChanged(); }

// False while the joint has no constraint, for instance between being enabled and being built; the
// queries below then fall back to transforms or neutral values.
bool ConfigurableJoint::isSimulated() const { return rec_ && rec_->constraint; }

Vec3 ConfigurableJoint::worldAnchor() const {
    if (isSimulated()) return tp3(jointState(*rec_).pA);
    return transform().transformPoint(anchor_);
}

Vec3 ConfigurableJoint::worldConnectedAnchor() const {
    if (isSimulated()) return tp3(jointState(*rec_).pB);
    if (RigidBody* b = connectedBody()) return b->transform().transformPoint(connectedAnchor_);
    // Without a connected body the connected anchor is a world position. If it is set
    // automatically, the joint's own anchor stands in, so the two coincide.
    return autoConnectedAnchor_ ? worldAnchor() : connectedAnchor_;
}

// The rotation of this body's joint frame relative to the connected one; it equals targetRotation
// when the angular drives have no error left.
Quat ConfigurableJoint::currentRotation() const {
    if (!isSimulated()) return Quat::identity();
    return tpq(jointState(*rec_).rel);
}

// The anchor offset along the connected side's joint axes, the same value the linear limits and
// drives work on.
Vec3 ConfigurableJoint::currentPosition() const {
    if (!isSimulated()) return {};
    return tp3(jointState(*rec_).offset);
}

void ConfigurableJoint::onEnable() {
    if (auto* pw = PhysicsWorld::of(gameObject().world())) pw->impl().addJoint(*this);
}

void ConfigurableJoint::onDisable() {
    if (rec_) rec_->impl->removeJoint(*this);
}

namespace {
// Registers the parts of one drive under dotted names such as "xDrive.positionSpring". Values are
// written straight to the field, without marking the joint dirty, because buildRows reads them
// afresh.
template <class T>
void driveFields(TypeBuilder<T>& t, const std::string& name, JointDrive T::*member) {
    t.template property<float>(name + ".positionSpring", [member](const T& j) { return (j.*member).positionSpring; },
                               [member](T& j, float v) { (j.*member).positionSpring = v; });
    t.template property<float>(name + ".positionDamper", [member](const T& j) { return (j.*member).positionDamper; },
                               [member](T& j, float v) { (j.*member).positionDamper = v; });
    t.template property<float>(name + ".maximumForce", [member](const T& j) { return (j.*member).maximumForce; },
                               [member](T& j, float v) { (j.*member).maximumForce = v; });
}
}  // namespace

void ConfigurableJoint::reflect(TypeBuilder<ConfigurableJoint>& t) {
    t.field("targetRotation", &ConfigurableJoint::targetRotation)
        .field("targetAngularVelocity", &ConfigurableJoint::targetAngularVelocity)
        .field("targetPosition", &ConfigurableJoint::targetPosition)
        .field("targetVelocity", &ConfigurableJoint::targetVelocity)
        .field("maxDriveSpeed", &ConfigurableJoint::maxDriveSpeed);
    driveFields(t, "angularXDrive", &ConfigurableJoint::angularXDrive);
    driveFields(t, "angularYZDrive", &ConfigurableJoint::angularYZDrive);
    driveFields(t, "xDrive", &ConfigurableJoint::xDrive);
    driveFields(t, "yDrive", &ConfigurableJoint::yDrive);
    driveFields(t, "zDrive", &ConfigurableJoint::zDrive);
    t.property<float>("linearLimit.limit", [](const ConfigurableJoint& j) { return j.linearLimit.limit; },
                      [](ConfigurableJoint& j, float v) { j.linearLimit.limit = v; });
    // These two are computed from the current pose, so they are registered without a setter.
    t.property<Vec3>("worldAnchor", [](const ConfigurableJoint& j) { return j.worldAnchor(); }, nullptr);
    t.property<float>("stretch", [](const ConfigurableJoint& j) { return j.stretch(); }, nullptr);
}

}  // namespace tp
