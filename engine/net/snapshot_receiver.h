#pragma once
// The client's side of the snapshot stream: decodes each packet against the
// baseline it names, keeps the frames it decoded as later baselines, and
// says which ones arrived (the acknowledgement sent back after each packet).
// Sequences are unwrapped into a growing tick count, so 16-bit wrap-around
// never reorders time. Duplicates and packets older than the history are
// dropped quietly; malformed ones with a log line. Nothing allocates after
// the first packet.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/net/snapshot_codec.h"

namespace tp {

class SnapshotReceiver {
public:
    static constexpr size_t kHistory = 64;

    // `layout` must outlive the receiver.
    explicit SnapshotReceiver(const SnapshotLayout& layout);

    // A packet from the host. True when it brought a frame not seen before:
    // frame() and tick() then describe it.
    bool receive(const uint8_t* data, size_t size);
    const SnapshotFrame& frame() const { return *last_; }
    int64_t tick() const { return lastTick_; }
    // The newest tick decoded so far.
    int64_t newestTick() const { return newestTick_; }
    bool any() const { return any_; }

    SnapshotAck ack() const;
    size_t writeAck(uint8_t* out) const { return writeSnapshotAck(ack(), out); }

    uint64_t duplicates() const { return duplicates_; }
    uint64_t refused() const { return refusals_.count(); }

private:
    struct Slot {
        bool used = false;
        int64_t tick = 0;
        SnapshotFrame frame;
    };
    const Slot* slot(int64_t tick) const;

    const SnapshotLayout& layout_;
    std::array<Slot, kHistory> history_;
    SnapshotFrame scratch_;
    const SnapshotFrame* last_ = &scratch_;
    bool any_ = false;
    int64_t newestTick_ = 0, lastTick_ = 0;
    uint64_t duplicates_ = 0;
    SnapshotRefusals refusals_;
};

}  // namespace tp
