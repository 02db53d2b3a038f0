/*
 * Stores local poses and derives world poses on demand. Setters write local values and call
 * changed(), which takes a new number from the shared clock; world getters go through
 * ensureWorld(), which recomputes when the highest number along the parent chain differs from the
 * cached key. World setters first convert through the parent's world pose.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/pose_history.h"
#include "engine/core/world.h"

namespace tp {

namespace {
// One clock for all transforms: a change anywhere gets a larger number than any
// before it, so the largest number along a parent chain identifies its state.
uint64_t g_clock = 1;
}  // namespace

Transform::~Transform() {
    if (history_) history_->forget(*this);
}

void Transform::changed() {
    ownVersion_ = ++g_clock;
    // A transform already in the pose history needs no notice; others report a change made while a
    // step is in progress.
    if (historySlot_ < 0) {
        PoseHistory& h = owner_.world().poses();
        if (h.inStep()) h.noticeChange(*this);
    }
}

uint64_t Transform::worldVersion() const {
    uint64_t v = ownVersion_;
    for (GameObject* p = owner_.parent(); p; p = p->parent()) v = std::max(v, p->transform().ownVersion_);
    return v;
}

void Transform::ensureWorld() const {
    uint64_t v = worldVersion();
    // The key starts at 0 and versions at 1, so the first read always computes. With own version 5
    // and parent 9 the key is 9; moving either one yields a number above 9.
    if (v == cacheKey_) return;
    if (GameObject* p = owner_.parent()) {
        const Transform& pt = p->transform();
        pt.ensureWorld();
        worldRot_ = (pt.worldRot_ * localRot_).normalized();
        worldPos_ = pt.worldPos_ + pt.worldRot_ * localPos_.scaled(pt.worldScale_);
        worldScale_ = pt.worldScale_.scaled(localScale_);
    } else {
        worldPos_ = localPos_;
        worldRot_ = localRot_;
        worldScale_ = localScale_;
    }
    cacheKey_ = v;
}

void Transform::setLocalPosition(Vec3 p) { localPos_ = p; changed(); }
void Transform::setLocalRotation(Quat q) { localRot_ = q.normalized(); changed(); }
void Transform::setLocalScale(Vec3 s) { localScale_ = s; changed(); }

Vec3 Transform::position() const { ensureWorld(); return worldPos_; }
Quat Transform::rotation() const { ensureWorld(); return worldRot_; }
Vec3 Transform::lossyScale() const { ensureWorld(); return worldScale_; }

static Vec3 safeDiv(Vec3 a, Vec3 s) {
    auto d = [](float x, float y) { return y != 0 ? x / y : 0.0f; };
    return {d(a.x, s.x), d(a.y, s.y), d(a.z, s.z)};
}

void Transform::setPosition(Vec3 p) {
    if (GameObject* par = owner_.parent()) {
        const Transform& pt = par->transform();
        // Undoes ensureWorld()'s steps in reverse: subtract the parent position, undo its
        // rotation, then divide by its scale. An axis with zero scale gives 0.
        localPos_ = safeDiv(pt.rotation().inverse() * (p - pt.position()), pt.lossyScale());
    } else {
        localPos_ = p;
    }
    changed();
}

void Transform::setRotation(Quat q) {
    if (GameObject* par = owner_.parent()) localRot_ = (par->transform().rotation().inverse() * q).normalized();
    else localRot_ = q.normalized();
    changed();
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    // The order does not matter, since the local position depends on the parent's pose and not on
    // this rotation.
    setPosition(p);
    setRotation(q);
}

void Transform::lookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation is kept.
    if (d.sqrLength() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, up));
}

Vec3 Transform::transformPoint(Vec3 local) const {
    ensureWorld();
    return worldPos_ + worldRot_ * local.scaled(worldScale_);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    ensureWorld();
    return safeDiv(worldRot_.inverse() * (world - worldPos_), worldScale_);
}

Mat4 Transform::localToWorld() const {
    ensureWorld();
    return Mat4::trs(worldPos_, worldRot_, worldScale_);
}

}  // namespace tp
