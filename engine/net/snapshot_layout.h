#pragma once
// What the host and its clients agree a snapshot holds: the moving bodies in
// a fixed order and the arena volume their positions are quantised in. Both
// sides build the same layout from the same scene; a 16-bit hash of its
// structure (arena, bodies, their kinds and parents) rides in every
// snapshot, so a client with another layout refuses the packet.
//
// A free body (seat, ball, puck, board) sends its position and rotation. A
// jointed body (a leg segment) sends only its rotation relative to its parent,
// an earlier body; its position follows from the joint: the anchor on the
// parent and the anchor on the segment are the same world point.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/net/snapshot_quantize.h"

namespace tp {

enum class SnapshotBodyKind : uint8_t { Free, Jointed };

struct SnapshotBody {
    SnapshotBodyKind kind = SnapshotBodyKind::Free;
    uint32_t parent = 0;  // jointed: index of an earlier body
    Vec3 parentAnchor;    // jointed: the joint point in the parent's local frame
    Vec3 anchor;          // jointed: the joint point in this body's local frame
};

struct SnapshotSettings {
    Vec3 arenaMin{-64, -16, -64}, arenaMax{64, 48, 64};
    float sendRate = 30;  // snapshots per second, each client
    size_t maxPacketBytes = 1200;  // never fragmented
    // A delta snapshot's budget: when the changed bodies need more, the
    // sender carries the most urgent (largest change, longest wait) and
    // leaves the rest for the next tick, so a busy moment costs a tick of
    // lag on a few bodies instead of a burst on the link. Full snapshots
    // (no baseline yet) may use the whole packet; a budget over the packet
    // size is the packet size.
    size_t deltaBudgetBytes = 400;
    static constexpr size_t kLargestPacket = 1200;
    // Empty when usable, else why not.
    std::string check() const;
};

class SnapshotLayout {
public:
    static constexpr size_t kMaxBodies = 4096;

    SnapshotLayout() = default;
    // Refuses (valid() false, error() says why) a bad arena volume, too many
    // bodies, or a jointed body whose parent is not an earlier body.
    SnapshotLayout(std::vector<SnapshotBody> bodies, Vec3 arenaMin, Vec3 arenaMax);

    bool valid() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    size_t size() const { return bodies_.size(); }
    const SnapshotBody& body(size_t i) const { return bodies_[i]; }
    const PositionQuantizer& positions() const { return positions_; }
    uint16_t hash() const { return hash_; }

private:
    std::vector<SnapshotBody> bodies_;
    PositionQuantizer positions_;
    uint16_t hash_ = 0;
    std::string error_;
};

// A body's world pose (the object's position and rotation).
struct BodyPose {
    Vec3 position;
    Quat rotation;
};

// A body as one snapshot carries it. A body is unknown until a snapshot first
// brings it (a snapshot too small for everything leaves some for later).
// Jointed bodies use only the rotation, relative to the parent's.
struct BodyCode {
    PositionCode position;
    RotationCode rotation;
    bool known = false;
    constexpr bool operator==(const BodyCode&) const = default;
};

struct SnapshotFrame {
    uint16_t sequence = 0;
    std::vector<BodyCode> bodies;
};

// Quantises world poses into a frame on the host, once per tick for all
// clients. A jointed body's rotation is taken relative to its parent as the
// client will decode it, so quantisation errors do not add up along a leg.
class SnapshotCapture {
public:
    // Fills `frame` (resized to the layout) from `poses` (layout.size() of
    // them). A body whose pose is not finite keeps what `frame` held for it;
    // returns how many did.
    size_t capture(const SnapshotLayout& layout, const BodyPose* poses, SnapshotFrame& frame);

private:
    std::vector<BodyPose> decoded_;
};

// The world poses a frame decodes to (`out` holds layout.size() poses). A
// body is shown once it and, for a jointed one, its parent are known; hidden
// ones get the identity pose. `shown` may be null.
void framePoses(const SnapshotLayout& layout, const SnapshotFrame& frame, BodyPose* out, uint8_t* shown);

}  // namespace tp
