#pragma once
// Small snapshot scenes for the tests: chairs made of a free seat and jointed
// leg segments (each hanging from the body above it), plus free balls, with
// poses that keep every joint closed, as a rigid simulation would.

#include <cmath>
#include <vector>

#include "engine/net/snapshot_layout.h"

namespace tp::test {

struct SnapshotScene {
    int chairs, legsPerChair, balls;
    SnapshotLayout layout;
    std::vector<BodyPose> poses;

    SnapshotScene(int chairs_, int legsPerChair_, int balls_, Vec3 min = {-64, -16, -64}, Vec3 max = {64, 48, 64})
        : chairs(chairs_), legsPerChair(legsPerChair_), balls(balls_), layout(bodies(chairs_, legsPerChair_, balls_), min, max) {
        poses.resize(layout.size());
        place(0);
    }

    static std::vector<SnapshotBody> bodies(int chairs, int legs, int balls) {
        std::vector<SnapshotBody> out;
        for (int c = 0; c < chairs; ++c) {
            const uint32_t seat = uint32_t(out.size());
            out.push_back({});
            for (int l = 0; l < legs; ++l) {
                // Pairs: an upper segment on the seat's corner, a lower one under it.
                const bool upper = l % 2 == 0;
                SnapshotBody b;
                b.kind = SnapshotBodyKind::Jointed;
                b.parent = upper ? seat : uint32_t(out.size() - 1);
                const float sx = (l / 2) % 2 ? 0.2f : -0.2f, sz = (l / 4) % 2 ? 0.2f : -0.2f;
                b.parentAnchor = upper ? Vec3{sx, -0.03f, sz} : Vec3{0, -0.15f, 0};
                b.anchor = {0, 0.15f, 0};
                out.push_back(b);
            }
        }
        for (int b = 0; b < balls; ++b) out.push_back({});
        return out;
    }

    // Poses at time t: seats and balls travel and turn, legs swing.
    void place(float t) {
        size_t i = 0;
        for (int c = 0; c < chairs; ++c) {
            const size_t seat = i++;
            poses[seat] = {{float(c) * 2 + 0.8f * t, 0.6f + 0.05f * std::sin(3 * t + float(c)), 0.3f * t},
                           Quat::euler(5 * std::sin(2 * t), 40 * t + 30 * float(c), 3 * std::cos(t))};
            for (int l = 0; l < legsPerChair; ++l, ++i) {
                const SnapshotBody& b = layout.body(i);
                const BodyPose& parent = poses[b.parent];
                const Quat rel = Quat::euler(35 * std::sin(4 * t + float(l)), 0, 4 * std::cos(3 * t + float(l)));
                poses[i].rotation = (parent.rotation * rel).normalized();
                poses[i].position = parent.position + parent.rotation.rotate(b.parentAnchor) -
                                    poses[i].rotation.rotate(b.anchor);
            }
        }
        for (int b = 0; b < balls; ++b, ++i)
            poses[i] = {{-5 + float(b), 0.25f, 3 + 1.5f * t * float(b % 3)}, Quat::euler(200 * t * float(b % 3), 0, 0)};
    }
};

}  // namespace tp::test
