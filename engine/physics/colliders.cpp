/*
 * Holds collider settings and passes changes on to the simulation. While a collider is registered
 * with a physics world it has a record in rec_; setters store their value and then raise flags on
 * that record, which sync reads before the next step. Without a record they only store the value,
 * to be used once the collider is enabled. Friction and bounciness also reach an existing
 * collision object at once.
 */
#include "engine/physics/colliders.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/internal.h"

namespace tp {

using namespace physics_detail;

Collider::~Collider() {
    if (rec_) rec_->impl->removeCollider(*this);
}

void Collider::onEnable() {
    // In a world without physics rec_ stays null, and the setters just keep their values.
    if (auto* pw = PhysicsWorld::of(gameObject().world())) pw->impl().addCollider(*this);
}

void Collider::onDisable() {
    if (rec_) rec_->impl->removeCollider(*this);
}

// Both flags are needed: sync looks at the colliders' own flags only when the world's flag is set.
void Collider::shapeChanged() {
    if (!rec_) return;
    rec_->shapeDirty = true;
    rec_->impl->anyShapeDirty = true;
}

void Collider::setTrigger(bool on) {
    if (trigger_ == on) return;
    trigger_ = on;
    // Switching changes whether the collider belongs to a body's solids or its triggers, so
    // ownership is worked out again.
    if (rec_) rec_->impl->ownershipDirty = true;
}

void Collider::setFriction(float f) {
    friction_ = std::max(0.0f, f);
    if (!rec_) return;
    if (rec_->object) rec_->object->setFriction(friction_);
    shapeChanged();
}

void Collider::setBounciness(float b) {
    bounciness_ = std::clamp(b, 0.0f, 1.0f);
    if (!rec_) return;
    // Touching pairs are made again: the speculative contact rule depends on it.
    if (rec_->object) {
        rec_->object->setRestitution(bounciness_);
        rec_->impl->refreshPairs(rec_->object.get());
    }
    if (rec_->owner) rec_->owner->shapeDirty = true;  // the body is rebuilt
    shapeChanged();
}

void Collider::setCenter(Vec3 c) {
    center_ = c;
    if (rec_) {
        rec_->impl->ownershipDirty = true;  // poses within the body are recomputed
        if (rec_->owner) rec_->owner->shapeDirty = true;
        // Forgetting the version makes sync place a collider without an owner again, although its
        // transform has not changed.
        rec_->version = 0;
    }
    shapeChanged();
}

// Answers from the record when ownership is settled and otherwise searches the hierarchy, so the
// result is also right between an edit and the next sync.
RigidBody* Collider::attachedRigidbody() const {
    // Settled ownership, unless parts came or went since the last step.
    if (rec_ && !rec_->impl->ownershipDirty) return rec_->owner ? rec_->owner->rb : nullptr;
    // Planes and meshes are static even below an object with a body.
    if (kind_ == Kind::Plane || kind_ == Kind::Mesh) return nullptr;
    // The nearest active body wins, starting with the collider's own object. A disabled one is
    // passed over and the search goes on upwards.
    for (GameObject* o = &gameObject(); o; o = o->parent())
        if (auto* rb = o->getComponent<RigidBody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void BoxCollider::setSize(Vec3 s) {
    size_ = s;
    shapeChanged();
}

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) {
    // Reflection writes through the setter, so edits made that way also mark the shape dirty.
    t.property<Vec3>("size", [](const BoxCollider& c) { return c.size(); }, [](BoxCollider& c, Vec3 v) { c.setSize(v); });
}

void CapsuleCollider::setRadius(float r) {
    radius_ = std::max(0.0f, r);
    shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
    // A height below twice the radius is stored as given; the minimum is applied when the shape is
    // built.
    height_ = std::max(0.0f, h);
    shapeChanged();
}

// The axis alters the collider's pose as well as its shape, because colliderFrame turns Bullet's y
// capsule onto it. Hence the same flags as in setCenter.
void CapsuleCollider::setAxis(CapsuleAxis a) {
    axis_ = a;
    if (rec_) {
        rec_->impl->ownershipDirty = true;
        if (rec_->owner) rec_->owner->shapeDirty = true;
        rec_->version = 0;
    }
    shapeChanged();
}

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
    t.property<float>("radius", [](const CapsuleCollider& c) { return c.radius(); },
                      [](CapsuleCollider& c, float v) { c.setRadius(v); });
    t.property<float>("height", [](const CapsuleCollider& c) { return c.height(); },
                      [](CapsuleCollider& c, float v) { c.setHeight(v); });
}

void SphereCollider::setRadius(float r) {
    radius_ = std::max(0.0f, r);
    shapeChanged();
}

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
    t.property<float>("radius", [](const SphereCollider& c) { return c.radius(); },
                      [](SphereCollider& c, float v) { c.setRadius(v); });
}

// Everything is checked before anything is stored, so a rejected mesh leaves the old one
// untouched. An empty index list passes and later becomes an empty shape.
bool MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
    if (indices.size() % 3 != 0) {
        Log::error("MeshCollider: " + std::to_string(indices.size()) + " indices do not make whole triangles");
        return false;
    }
    for (uint32_t i : indices)
        if (i >= vertices.size()) {
            Log::error("MeshCollider: index " + std::to_string(i) + " is past the " + std::to_string(vertices.size()) +
                       " vertices");
            return false;
        }
    // buildShape hands counts and indices to Bullet as int.
    if (vertices.size() > size_t(INT32_MAX) || indices.size() > size_t(INT32_MAX)) {
        Log::error("MeshCollider: mesh too large");
        return false;
    }
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    shapeChanged();
    return true;
}

}  // namespace tp
