#pragma once
// The snapshot scene the fuzzer and its seed writer share: two chairs (a seat
// and eight leg segments each) and three balls, and a baseline frame the
// reader may decode deltas against.
#include <cmath>
#include <vector>

#include "engine/net/snapshot_layout.h"

namespace netfuzz {

inline tp::SnapshotLayout layout() {
    std::vector<tp::SnapshotBody> bodies;
    for (int c = 0; c < 2; ++c) {
        const uint32_t seat = uint32_t(bodies.size());
        bodies.push_back({});
        for (int l = 0; l < 8; ++l) {
            tp::SnapshotBody b;
            b.kind = tp::SnapshotBodyKind::Jointed;
            b.parent = l % 2 == 0 ? seat : uint32_t(bodies.size() - 1);
            b.parentAnchor = l % 2 == 0 ? tp::Vec3{l & 2 ? 0.2f : -0.2f, -0.03f, l & 4 ? 0.2f : -0.2f} : tp::Vec3{0, -0.15f, 0};
            b.anchor = {0, 0.15f, 0};
            bodies.push_back(b);
        }
    }
    for (int b = 0; b < 3; ++b) bodies.push_back({});
    return tp::SnapshotLayout(bodies, {-16, -4, -16}, {16, 12, 16});
}

// Poses of the scene at time t; the leg segments hang from their parents.
inline std::vector<tp::BodyPose> poses(const tp::SnapshotLayout& l, float t) {
    std::vector<tp::BodyPose> p(l.size());
    for (size_t i = 0; i < l.size(); ++i) {
        const tp::SnapshotBody& b = l.body(i);
        if (b.kind == tp::SnapshotBodyKind::Free) {
            p[i] = {{float(i) * 0.5f - 3 + t, 0.5f + 0.1f * std::sin(t), t * 0.3f}, tp::Quat::euler(10 * t, 40 * t + float(i), 0)};
        } else {
            const tp::BodyPose& parent = p[b.parent];
            p[i].rotation = (parent.rotation * tp::Quat::euler(30 * std::sin(3 * t + float(i)), 0, 2)).normalized();
            p[i].position = parent.position + parent.rotation.rotate(b.parentAnchor) - p[i].rotation.rotate(b.anchor);
        }
    }
    return p;
}

// The baseline deltas are decoded against: the scene at t = 1, all known
// but one ball (so both kinds of baseline body are reachable).
inline tp::SnapshotFrame baseline(const tp::SnapshotLayout& l) {
    tp::SnapshotCapture capture;
    tp::SnapshotFrame f;
    const std::vector<tp::BodyPose> p = poses(l, 1);
    capture.capture(l, p.data(), f);
    f.bodies.back() = {};
    return f;
}

}  // namespace netfuzz
