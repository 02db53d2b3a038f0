#pragma once
// The host's side of one client's snapshot stream: numbers the snapshots,
// keeps what each one told the client, reads the client's acknowledgements
// and codes every snapshot against the newest frame the client acknowledged
// (a full snapshot until it has acknowledged one). When a snapshot cannot
// carry every changed body within the packet limit, the bodies the client
// lacks and those that waited longest go first; the rest go next tick.
// Nothing allocates after the first snapshot.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/net/snapshot_codec.h"

namespace tp {

class SnapshotSender {
public:
    static constexpr size_t kHistory = 64;

    // `layout` must outlive the sender.
    // A stream that replaces another for the same client starts at a
    // `firstSequence` far from the old one's, so acknowledgements still in
    // flight for the old stream match nothing.
    // A delta snapshot takes at most `deltaBudgetBytes` (0: the packet size).
    explicit SnapshotSender(const SnapshotLayout& layout, size_t maxPacketBytes = SnapshotSettings::kLargestPacket,
                            uint16_t firstSequence = 0, size_t deltaBudgetBytes = 0);

    // Writes the next snapshot of `current` (a frame of the sender's layout)
    // into `out`, which has room for maxPacketBytes; returns its size.
    size_t write(const SnapshotFrame& current, uint8_t* out);
    // An acknowledgement from the client. A malformed one, or one naming a
    // snapshot not sent yet, is logged and dropped (false); one older than
    // the history is ignored.
    bool receiveAck(const uint8_t* data, size_t size);

    size_t maxPacketBytes() const { return maxBytes_; }
    size_t deltaBudgetBytes() const { return deltaBytes_; }
    // Figures of the last snapshot written.
    uint8_t lastBaseDistance() const { return lastBaseDistance_; }
    size_t lastDeferred() const { return lastDeferred_; }  // changed bodies left for later
    uint64_t refusedAcks() const { return refusals_.count(); }

private:
    struct Sent {
        bool used = false;
        SnapshotFrame frame;
    };
    Sent* sent(uint16_t sequence);
    void chooseCarried(const SnapshotFrame& current, const SnapshotFrame* baseline, size_t capacity);

    const SnapshotLayout& layout_;
    size_t maxBytes_;
    size_t deltaBytes_;
    std::array<Sent, kHistory> history_;
    uint16_t next_ = 0;
    bool sentAny_ = false;
    bool anyAcked_ = false;
    uint16_t newestAcked_ = 0;
    uint8_t lastBaseDistance_ = 0;
    size_t lastDeferred_ = 0;
    SnapshotRefusals refusals_;
    std::vector<uint32_t> waited_;   // ticks each body has waited to be carried
    std::vector<uint32_t> bits_;     // per body, in this snapshot
    std::vector<uint32_t> order_;
    std::vector<uint8_t> carry_;
};

}  // namespace tp
