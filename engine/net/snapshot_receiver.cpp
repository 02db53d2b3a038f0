/*
 * Turns incoming snapshot packets into frames and a record of which ticks arrived. receive()
 * widens the packet's sequence to a tick, looks up the baseline in the history ring, decodes into
 * scratch_ and swaps the result into the ring. ack() reads the same ring, so a frame is
 * acknowledged only while it can still serve as a baseline.
 */
#include "engine/net/snapshot_receiver.h"

#include <utility>


namespace tp {

SnapshotReceiver::SnapshotReceiver(const SnapshotLayout& layout) : layout_(layout) {
    for (Slot& s : history_) s.frame.bodies.reserve(layout.size());
    scratch_.bodies.reserve(layout.size());
}

const SnapshotReceiver::Slot* SnapshotReceiver::slot(int64_t tick) const {
    // The unsigned cast keeps a negative tick in range: -6 lands in slot 58, since 64 divides
    // 2^64.
    const Slot& s = history_[size_t(uint64_t(tick) % kHistory)];
    return s.used && s.tick == tick ? &s : nullptr;
}

bool SnapshotReceiver::receive(const uint8_t* data, size_t size) {
    SnapshotHeader header;
    std::string error;
    if (!readSnapshotHeader(data, size, header, error)) {
        refusals_.note("snapshot: dropped a packet", error);
        return false;
    }
    // The signed 16-bit difference picks the nearest tick: newest 65534 and sequence 2 give +4, so
    // 65538.
    const int64_t tick = any_ ? newestTick_ + int16_t(uint16_t(header.sequence - uint16_t(newestTick_)))
                              : int64_t(header.sequence);
    if (any_ && tick <= newestTick_ - int64_t(kHistory)) return false;  // too late to matter
    if (slot(tick)) {
        ++duplicates_;
        return false;
    }
    const Slot* base = header.baseDistance ? slot(tick - header.baseDistance) : nullptr;
    if (!readSnapshot(layout_, data, size, base ? &base->frame : nullptr, scratch_, error)) {
        refusals_.note("snapshot: dropped a packet", error);
        return false;
    }
    Slot& s = history_[size_t(uint64_t(tick) % kHistory)];
    // Decoding into scratch_ leaves the history untouched by a refused packet; the swap also
    // recycles the old frame's storage.
    std::swap(s.frame, scratch_);
    s.used = true;
    s.tick = tick;
    last_ = &s.frame;
    lastTick_ = tick;
    if (!any_ || tick > newestTick_) newestTick_ = tick;
    any_ = true;
    return true;
}

SnapshotAck SnapshotReceiver::ack() const {
    SnapshotAck a;
    if (!any_) return a;
    a.newest = uint16_t(newestTick_);
    for (int i = 0; i < 32; ++i)
        if (slot(newestTick_ - 1 - i)) a.bits |= uint32_t(1) << i;
    return a;
}

}  // namespace tp
