#pragma once
// Snapshot packets, host to client on the unsequenced channel, and the
// client's acknowledgements back. A snapshot is delta-coded against a frame
// the client acknowledged (its baseline) or against nothing (full):
//
//   byte 0 kSnapshotPacket, sequence (16 bits), baseline distance (8 bits,
//   0 = full), layout hash (16 bits), then per body in layout order a bit
//   "carried"; a carried body follows as the change of its codes against
//   the baseline (each component in the smallest class that holds it), or
//   absolute when the baseline lacks it. A body not carried is as in the
//   baseline (or still unknown). When every body is carried the first byte
//   is kSnapshotAllPacket and the per-body bits are left out; when none is,
//   it is kSnapshotNonePacket and the header is the whole packet (a world
//   at rest). Zero bits pad the last byte.
//
// So a resting body costs one bit. Every encoding is canonical: the reader
// refuses any input that the writer would not have written for the frame it
// decodes to, so write, read and write again gives the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/net/snapshot_layout.h"

namespace tp {

constexpr uint8_t kSnapshotPacket = 0xA5;
constexpr uint8_t kSnapshotAllPacket = 0xA7;   // every body carried
constexpr uint8_t kSnapshotNonePacket = 0xA8;  // no body carried: the header alone
constexpr uint8_t kSnapshotAckPacket = 0xA6;
constexpr size_t kSnapshotHeaderBytes = 6;
constexpr size_t kSnapshotAckBytes = 7;

struct SnapshotHeader {
    uint16_t sequence = 0;
    uint8_t baseDistance = 0;  // the baseline is sequence - baseDistance; 0: full
    uint16_t layoutHash = 0;
};

// Bits body `i` takes in a snapshot of `current` against `baseline` (null: full).
size_t snapshotBodyBits(const SnapshotLayout& layout, size_t i, const SnapshotFrame& current,
                        const SnapshotFrame* baseline);

// Writes `current` against `baseline` (null: full, with baseDistance 0).
// `carry` (null: every body) says which bodies this packet may carry; the
// others stay as the baseline has them. Returns the bytes written, or 0 when
// they do not fit in `capacity`. `sent`, when given, receives the frame the
// client will decode (the sender keeps it as a later baseline).
size_t writeSnapshot(const SnapshotLayout& layout, const SnapshotHeader& header, const SnapshotFrame& current,
                     const SnapshotFrame* baseline, const uint8_t* carry, uint8_t* out, size_t capacity,
                     SnapshotFrame* sent);

// Reads the header only, so the receiver can find the baseline.
bool readSnapshotHeader(const uint8_t* data, size_t size, SnapshotHeader& header, std::string& error);
// Decodes a whole snapshot into `out` (its sequence and bodies; on failure
// `out` holds nothing useful). Refuses, saying why: oversized, truncated or
// trailing input, another layout, a baseline that is missing or of another
// sequence, codes out of range, any non-canonical encoding.
bool readSnapshot(const SnapshotLayout& layout, const uint8_t* data, size_t size, const SnapshotFrame* baseline,
                  SnapshotFrame& out, std::string& error);

// The client's acknowledgement: the newest sequence it decoded, and bit i set
// when newest - 1 - i was decoded too.
struct SnapshotAck {
    uint16_t newest = 0;
    uint32_t bits = 0;
    constexpr bool operator==(const SnapshotAck&) const = default;
};
size_t writeSnapshotAck(const SnapshotAck& ack, uint8_t* out);  // kSnapshotAckBytes

// Log lines for refused input: every one of the first ten, then every
// hundredth with the count, so a peer sending garbage cannot flood the log.
class SnapshotRefusals {
public:
    void note(std::string_view who, const std::string& why);
    uint64_t count() const { return count_; }

private:
    uint64_t count_ = 0;
};
bool readSnapshotAck(const uint8_t* data, size_t size, SnapshotAck& ack, std::string& error);

}  // namespace tp
