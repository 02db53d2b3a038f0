/*
 * Holds a body's settings, stored velocities and pending forces on the scene side and passes them
 * on to the Bullet body while one exists. Reads of velocity and centre of mass ask that body first
 * and fall back to the members, so the component also answers outside a simulation. Continuous
 * forces and torques only add up here until PhysicsWorld's step takes and clears them, while
 * impulses and velocity changes act at once through the velocity setters.
 */
#include "engine/physics/rigid_body.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/internal.h"

namespace tp {

using namespace physics_detail;

namespace {
// Null both without a record and with a record that has no Bullet body yet, so callers need one
// test before falling back to the members.
btRigidBody* live(physics_detail::BodyRec* rec) { return rec && rec->body ? rec->body.get() : nullptr; }
}  // namespace

RigidBody::~RigidBody() {
    // The record points back at this component and the step follows that pointer, so it has to go
    // first.
    if (rec_) rec_->impl->removeBody(*this);
}

void RigidBody::onEnable() {
    // In a world without physics the component stays unsimulated and keeps its values in the
    // members.
    if (auto* pw = PhysicsWorld::of(gameObject().world())) pw->impl().addBody(*this);
}

void RigidBody::onDisable() {
    if (rec_) rec_->impl->removeBody(*this);
}

void RigidBody::setMass(float kg) {
    // The floor keeps the divisions by mass in addForce finite: 0 or a negative mass becomes 1e-6
    // kg.
    mass_ = std::max(kg, 1e-6f);
    if (rec_) {
        rec_->shapeDirty = true;  // inertia follows the mass
        rec_->impl->anyShapeDirty = true;
    }
}

Vec3 RigidBody::velocity() const {
    if (auto* b = live(rec_)) return tp3(b->getLinearVelocity());
    return velocity_;
}

void RigidBody::setVelocity(Vec3 v) {
    velocity_ = v;
    // A kinematic body is skipped because the step derives its velocity from the motion of its
    // object.
    if (auto* b = live(rec_); b && !kinematic_) b->setLinearVelocity(bt(v));
}

Vec3 RigidBody::angularVelocity() const {
    if (auto* b = live(rec_)) return tp3(b->getAngularVelocity());
    return angularVelocity_;
}

void RigidBody::setAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    if (auto* b = live(rec_); b && !kinematic_) b->setAngularVelocity(bt(w));
}

Vec3 RigidBody::pointVelocity(Vec3 p) const {
    return velocity() + angularVelocity().cross(p - worldCenterOfMass());
}

void RigidBody::setDrag(float d) {
    drag_ = std::max(0.0f, d);
    // Bullet sets both dampings in one call, so the angular one is passed again unchanged.
    if (auto* b = live(rec_)) b->setDamping(bulletDamping(drag_), bulletDamping(angularDrag_));
}

void RigidBody::setAngularDrag(float d) {
    angularDrag_ = std::max(0.0f, d);
    if (auto* b = live(rec_)) b->setDamping(bulletDamping(drag_), bulletDamping(angularDrag_));
}

// 0 means no limit, since the step clamps only when the maximum is above 0; negative values end up
// there too.
void RigidBody::setMaxAngularVelocity(float w) { maxAngularVelocity_ = std::max(0.0f, w); }

void RigidBody::setKinematic(bool on) {
    kinematic_ = on;  // applied at the next step (the body changes its world lists)
}

void RigidBody::setUseGravity(bool on) {
    useGravity_ = on;
    if (rec_ && rec_->body) rec_->impl->refreshBodyFlags(*rec_);
}

void RigidBody::setContinuousCollision(bool on) {
    ccd_ = on;
    if (rec_ && rec_->body) rec_->impl->refreshBodyFlags(*rec_);
}

void RigidBody::setCollisionGroup(int group) { group_ = group; }

void RigidBody::addForce(Vec3 f, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: force_ += f; break;
        // Stored as a force using the mass at this moment: 2 m/s² on 3 kg adds 6 N.
        case ForceMode::Acceleration: force_ += f * mass_; break;
        case ForceMode::Impulse: setVelocity(velocity() + f / mass_); break;
        case ForceMode::VelocityChange: setVelocity(velocity() + f); break;
    }
}

// The direction is fixed at the call: the force does not turn with the body during the substeps.
void RigidBody::addRelativeForce(Vec3 f, ForceMode mode) { addForce(transform().rotation() * f, mode); }

void RigidBody::addTorque(Vec3 t, ForceMode mode) {
    auto* b = live(rec_);
    // Angular accelerations and velocity changes need the world inertia.
    auto inertiaTimes = [&](Vec3 a) {
        // A body with zero inverse mass has no invertible inertia tensor, so it takes the path
        // below.
        if (b && b->getInvMass() > 0) return tp3(b->getInvInertiaTensorWorld().inverse() * bt(a));
        Quat r = transform().rotation();
        // The inertia is diagonal only in the object's axes, hence the turn into them, the scaling
        // and the turn back.
        return r * r.inverse().rotate(a).scaled(inertia_);
    };
    auto invInertiaTimes = [&](Vec3 m) {
        if (b && b->getInvMass() > 0) return tp3(b->getInvInertiaTensorWorld() * bt(m));
        Quat r = transform().rotation();
        Vec3 l = r.inverse() * m;
        return r * Vec3{l.x / inertia_.x, l.y / inertia_.y, l.z / inertia_.z};
    };
    switch (mode) {
        case ForceMode::Force: torque_ += t; break;
        case ForceMode::Acceleration: torque_ += inertiaTimes(t); break;
        case ForceMode::Impulse: setAngularVelocity(angularVelocity() + invInertiaTimes(t)); break;
        case ForceMode::VelocityChange: setAngularVelocity(angularVelocity() + t); break;
    }
}

void RigidBody::addRelativeTorque(Vec3 t, ForceMode mode) { addTorque(transform().rotation() * t, mode); }

void RigidBody::addForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
    addForce(f, mode);
    // With an arm of (0.5, 0, 0) m, a force of (0, 10, 0) N gives a torque of (0, 0, 5) N·m; a
    // force through the centre gives none.
    Vec3 arm = p - worldCenterOfMass();
    addTorque(arm.cross(f), mode == ForceMode::Acceleration ? ForceMode::Force : mode);
}

Vec3 RigidBody::worldCenterOfMass() const {
    if (auto* b = live(rec_)) return tp3(b->getCenterOfMassPosition());
    return transform().position() + transform().rotation() * com_;
}

void RigidBody::reflect(TypeBuilder<RigidBody>& t) {
    t.property<float>("mass", [](const RigidBody& b) { return b.mass(); }, [](RigidBody& b, float v) { b.setMass(v); });
    t.property<float>("drag", [](const RigidBody& b) { return b.drag(); }, [](RigidBody& b, float v) { b.setDrag(v); });
    t.property<float>("angularDrag", [](const RigidBody& b) { return b.angularDrag(); },
                      [](RigidBody& b, float v) { b.setAngularDrag(v); });
    t.property<bool>("isKinematic", [](const RigidBody& b) { return b.isKinematic(); },
                     [](RigidBody& b, bool v) { b.setKinematic(v); });
    t.property<bool>("useGravity", [](const RigidBody& b) { return b.useGravity(); },
                     [](RigidBody& b, bool v) { b.setUseGravity(v); });
    t.property<Vec3>("velocity", [](const RigidBody& b) { return b.velocity(); },
                     [](RigidBody& b, Vec3 v) { b.setVelocity(v); });
    t.property<Vec3>("angularVelocity", [](const RigidBody& b) { return b.angularVelocity(); },
                     [](RigidBody& b, Vec3 v) { b.setAngularVelocity(v); });
    t.property<float>("maxAngularVelocity", [](const RigidBody& b) { return b.maxAngularVelocity(); },
                      [](RigidBody& b, float v) { b.setMaxAngularVelocity(v); });
    // Read-only, as it follows from the pose and the colliders.
    t.property<Vec3>("worldCenterOfMass", [](const RigidBody& b) { return b.worldCenterOfMass(); }, nullptr);
}

}  // namespace tp
