/*
 * Checks and hashes the layout, turns world poses into frame codes and turns frames back into
 * poses. The constructor accepts a jointed body only after its parent, and the loops in capture
 * and framePoses rely on that order: each walks the bodies by index and reads the parent's
 * finished pose. Both place bodies through decodeBody, so host and client derive a parent's pose
 * by the same steps.
 */
#include "engine/net/snapshot_layout.h"

#include <cmath>
#include <cstring>

namespace tp {

std::string SnapshotSettings::check() const {
    const PositionQuantizer q(arenaMin, arenaMax);
    if (!q.valid()) return q.error();
    // NaN fails both range comparisons and would slip through them, hence the separate finite
    // test.
    if (!std::isfinite(sendRate) || sendRate < 1 || sendRate > 120) return "the send rate must be 1 to 120 per second";
    if (maxPacketBytes < 64 || maxPacketBytes > kLargestPacket) return "a snapshot packet must hold 64 to 1200 bytes";
    if (deltaBudgetBytes < 64 || deltaBudgetBytes > kLargestPacket)
        return "a delta snapshot's budget must be 64 to 1200 bytes";
    return {};
}

namespace {

// FNV-1a over the fields that change what the bytes mean.
struct Fnv {
    uint32_t h = 2166136261u;
    void add(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
    }
    // Hashes the exact bits, so 0.0 and -0.0 give different hashes although they compare equal.
    void add(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        addU32(u);
    }
    // Byte by byte, low first: both peers hash the same bytes whatever their
    // byte order.
    void addU32(uint32_t u) {
        const uint8_t le[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
        add(le, 4);
    }
    void add(Vec3 v) { add(v.x), add(v.y), add(v.z); }
};

}  // namespace

SnapshotLayout::SnapshotLayout(std::vector<SnapshotBody> bodies, Vec3 arenaMin, Vec3 arenaMax)
    : bodies_(std::move(bodies)), positions_(arenaMin, arenaMax) {
    if (!positions_.valid()) {
        error_ = positions_.error();
        return;
    }
    if (bodies_.size() > kMaxBodies) {
        error_ = "a snapshot holds at most 4096 bodies, not " + std::to_string(bodies_.size());
        return;
    }
    Fnv f;
    f.add(arenaMin), f.add(arenaMax);
    const uint32_t count = uint32_t(bodies_.size());
    f.addU32(count);
    for (size_t i = 0; i < bodies_.size(); ++i) {
        const SnapshotBody& b = bodies_[i];
        if (b.kind == SnapshotBodyKind::Jointed) {
            // This also refuses a body that names itself and any jointed body at index 0.
            if (b.parent >= i) {
                error_ = "jointed body " + std::to_string(i) + " names parent " + std::to_string(b.parent) +
                         ", which is not an earlier body";
                return;
            }
            // One NaN or infinity among the six terms makes the whole sum non-finite, so one test
            // covers them all.
            if (!std::isfinite(b.anchor.x + b.anchor.y + b.anchor.z + b.parentAnchor.x + b.parentAnchor.y +
                               b.parentAnchor.z)) {
                error_ = "jointed body " + std::to_string(i) + " has a non-finite anchor";
                return;
            }
        }
        const uint8_t kind = uint8_t(b.kind);
        f.add(&kind, 1);
        // Anchors are left out: they shape only how a client places a leg,
        // and a client that built its joints elsewhere may differ in the last bit.
        if (b.kind == SnapshotBodyKind::Jointed) f.addU32(uint32_t(b.parent));
    }
    // Folds the upper half into the lower so both affect the 16 bits kept: 0x12345678 gives 0x5678
    // ^ 0x1234 = 0x444C.
    hash_ = uint16_t(f.h ^ (f.h >> 16));
}

namespace {

// World rotation of body i in `frame`, given the world rotations of earlier bodies.
Quat worldRotation(const SnapshotLayout& layout, const SnapshotFrame& frame, size_t i, const BodyPose* poses) {
    const SnapshotBody& b = layout.body(i);
    const Quat own = decodeRotation(frame.bodies[i].rotation);
    if (b.kind == SnapshotBodyKind::Free) return own;
    return (poses[b.parent].rotation * own).normalized();
}

BodyPose decodeBody(const SnapshotLayout& layout, const SnapshotFrame& frame, size_t i, const BodyPose* poses) {
    const SnapshotBody& b = layout.body(i);
    BodyPose p;
    p.rotation = worldRotation(layout, frame, i, poses);
    if (b.kind == SnapshotBodyKind::Free) {
        p.position = layout.positions().decode(frame.bodies[i].position);
    } else {
        const BodyPose& parent = poses[b.parent];
        // Solves for the position that makes both anchors meet. With identity rotations, a parent
        // at y = 1, parentAnchor y = -0.5 and anchor y = 0.5, the body lands at y = 0.
        p.position = parent.position + parent.rotation.rotate(b.parentAnchor) - p.rotation.rotate(b.anchor);
    }
    return p;
}

}  // namespace

size_t SnapshotCapture::capture(const SnapshotLayout& layout, const BodyPose* poses, SnapshotFrame& frame) {
    frame.bodies.resize(layout.size());
    std::vector<BodyPose>& decoded = decoded_;
    if (decoded.size() < layout.size()) decoded.resize(layout.size());
    size_t refused = 0;
    for (size_t i = 0; i < layout.size(); ++i) {
        const SnapshotBody& b = layout.body(i);
        // Works on a copy, because the position may encode before the rotation is refused; the
        // frame then keeps its old code whole instead of a mix of two ticks.
        BodyCode code = frame.bodies[i];
        Quat rotation = poses[i].rotation;
        bool ok = true;
        if (b.kind == SnapshotBodyKind::Jointed) {
            // If the parent decodes 0.1° off, the relative rotation absorbs that error, leaving
            // only this body's own rounding.
            rotation = decoded[b.parent].rotation.conjugate() * rotation;
            code.position = {};
        } else {
            ok = layout.positions().encode(poses[i].position, code.position);
        }
        ok = ok && encodeRotation(rotation, code.rotation);
        if (ok) {
            code.known = true;
            frame.bodies[i] = code;
        } else {
            ++refused;
        }
        // Must be set before the loop moves on, since a later body may use this one as its parent.
        // A body never yet encoded stands in as the identity pose.
        decoded[i] = frame.bodies[i].known ? decodeBody(layout, frame, i, decoded.data()) : BodyPose{};
    }
    return refused;
}

void framePoses(const SnapshotLayout& layout, const SnapshotFrame& frame, BodyPose* out, uint8_t* shown) {
    // Shown flags are needed for parents even when the caller wants none: keep
    // them in the poses' pass by treating an unknown parent as unknown here.
    for (size_t i = 0; i < layout.size() && i < frame.bodies.size(); ++i) {
        const SnapshotBody& b = layout.body(i);
        bool visible = frame.bodies[i].known;
        if (visible && b.kind == SnapshotBodyKind::Jointed) visible = frame.bodies[b.parent].known;
        // Passes hiding down a chain: with body 0 unknown and bodies 1 and 2 known and jointed in
        // a row, 1 fails the test above and 2 fails here.
        if (visible && b.kind == SnapshotBodyKind::Jointed && shown) visible = shown[b.parent] != 0;
        out[i] = visible ? decodeBody(layout, frame, i, out) : BodyPose{};
        if (shown) shown[i] = visible ? 1 : 0;
    }
}

}  // namespace tp
