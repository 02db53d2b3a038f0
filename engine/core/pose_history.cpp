#include "engine/core/pose_history.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace tp {

namespace {
Pose currentPose(const Transform& t) { return {t.position(), t.rotation()}; }

// Normalised linear blend: within one step's turn as good as slerp, and cheaper.
Quat nlerp(Quat a, Quat b, float f) {
    if (a.dot(b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quat r{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, a.w + (b.w - a.w) * f};
    return r.normalized();
}
}  // namespace

PoseHistory::~PoseHistory() {
    for (Entry& e : entries_) {
        e.transform->historySlot_ = -1;
        e.transform->history_ = nullptr;
    }
}

void PoseHistory::noticeChange(Transform& t) {
    if (!inStep_ || t.historySlot_ >= 0) return;
    t.historySlot_ = int32_t(entries_.size());
    t.history_ = this;
    // Joins with no motion to blend from: drawn at its pose until the next step.
    entries_.push_back({&t, {}, {}, 0, {}, {}});
}

void PoseHistory::forget(Transform& t) {
    int32_t slot = t.historySlot_;
    if (slot < 0 || size_t(slot) >= entries_.size()) return;
    entries_[size_t(slot)] = entries_.back();
    entries_[size_t(slot)].transform->historySlot_ = slot;
    entries_.pop_back();
    t.historySlot_ = -1;
    t.history_ = nullptr;
}

void PoseHistory::stepBegin() {
    // Moved since the last step (teleported, or new): the step starts from here.
    for (Entry& e : entries_) {
        if (e.transform->worldVersion() == e.version) continue;
        e.curr = currentPose(*e.transform);
    }
    inStep_ = true;
}

void PoseHistory::stepEnd() {
    inStep_ = false;
    for (Entry& e : entries_) {
        e.prev = e.version == 0 ? currentPose(*e.transform) : e.curr;
        e.curr = currentPose(*e.transform);
        e.scale = e.transform->lossyScale();
        e.version = e.transform->worldVersion();
    }
}

void PoseHistory::setFraction(float f) {
    for (Entry& e : entries_)
        e.drawn = {lerp(e.prev.position, e.curr.position, f), nlerp(e.prev.rotation, e.curr.rotation, f)};
}

Pose PoseHistory::drawnPose(const Transform& t) const {
    const Transform* a = &t;
    const GameObject* parent = t.gameObject().parent();
    for (int depth = 0; a; ++depth) {
        if (a->historySlot_ >= 0 && a->history_ == this) {
            const Entry& e = entries_[size_t(a->historySlot_)];
            if (a->worldVersion() != e.version) break;  // moved since the step: as it is now
            const Pose& p = e.drawn;
            if (depth == 0) return p;
            if (depth == 1) {
                // A direct child (a mesh on a body): its local pose on the drawn parent.
                Vec3 local = t.localPosition().scaled(e.scale);
                return {p.position + p.rotation * local, (p.rotation * t.localRotation()).normalized()};
            }
            // Deeper: carry t's current pose relative to the recorded ancestor.
            Quat inv = e.curr.rotation.inverse();
            Vec3 relPos = inv * (t.position() - e.curr.position);
            Quat relRot = inv * t.rotation();
            return {p.position + p.rotation * relPos, (p.rotation * relRot).normalized()};
        }
        a = parent ? &parent->transform() : nullptr;
        parent = parent ? parent->parent() : nullptr;
    }
    return currentPose(t);
}

}  // namespace tp
