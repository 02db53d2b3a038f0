/*
 * Numbers, codes and remembers one client's snapshots in a ring of 64 sent frames. write() codes
 * against the newest acknowledged frame while the ring still holds it, in full otherwise, and
 * turns to chooseCarried() when the changes exceed the capacity. receiveAck() moves that baseline
 * forward for the next write().
 */
#include "engine/net/snapshot_sender.h"

#include <algorithm>


namespace tp {

SnapshotSender::SnapshotSender(const SnapshotLayout& layout, size_t maxPacketBytes, uint16_t firstSequence,
                               size_t deltaBudgetBytes)
    : layout_(layout),
      maxBytes_(std::clamp(maxPacketBytes, kSnapshotHeaderBytes + 1, SnapshotSettings::kLargestPacket)),
      deltaBytes_(deltaBudgetBytes == 0 ? maxBytes_ : std::clamp(deltaBudgetBytes, kSnapshotHeaderBytes + 1, maxBytes_)),
      next_(firstSequence) {
    for (Sent& s : history_) s.frame.bodies.reserve(layout.size());
    waited_.assign(layout.size(), 0);
    bits_.assign(layout.size(), 0);
    order_.reserve(layout.size());
    carry_.assign(layout.size(), 1);
}

SnapshotSender::Sent* SnapshotSender::sent(uint16_t sequence) {
    // Sequences 5 and 69 share slot 5, so the stored number decides whether the frame asked for is
    // still there.
    Sent& s = history_[sequence % kHistory];
    return s.used && s.frame.sequence == sequence ? &s : nullptr;
}

void SnapshotSender::chooseCarried(const SnapshotFrame& current, const SnapshotFrame* baseline, size_t capacity) {
    const size_t budget = capacity * 8;
    for (size_t i = 0; i < layout_.size(); ++i) bits_[i] = uint32_t(snapshotBodyBits(layout_, i, current, baseline));
    std::fill(carry_.begin(), carry_.end(), uint8_t(1));
    // Every body takes its one bit; the changed ones compete for the rest. A
    // body's claim grows with its change (its bits) and with every tick it waited.
    size_t used = kSnapshotHeaderBytes * 8 + layout_.size();
    order_.clear();
    for (size_t i = 0; i < layout_.size(); ++i)
        if (bits_[i] > 1) order_.push_back(uint32_t(i));
    // A 40-bit change that waited 2 ticks claims 3 * 40 = 120 and goes ahead of a fresh 100-bit
    // one.
    auto claim = [&](uint32_t i) { return uint64_t(waited_[i] + 1) * bits_[i]; };
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
        const uint64_t ca = claim(a), cb = claim(b);
        return ca != cb ? ca > cb : a < b;
    });
    // A body that does not fit does not end the loop, as a smaller one further down may still use
    // the room left.
    for (uint32_t i : order_) {
        const size_t extra = bits_[i] - 1;
        if (used + extra <= budget) {
            used += extra;
            waited_[i] = 0;
        } else {
            carry_[i] = 0;
            ++waited_[i];
            ++lastDeferred_;
        }
    }
}

size_t SnapshotSender::write(const SnapshotFrame& current, uint8_t* out) {
    const uint16_t sequence = next_++;
    const SnapshotFrame* baseline = nullptr;
    uint8_t distance = 0;
    if (anyAcked_) {
        // The 16-bit subtraction survives the wrap: sequence 2 after an acknowledged 65534 is a
        // distance of 4.
        const uint16_t d = uint16_t(sequence - newestAcked_);
        Sent* base = sent(newestAcked_);
        // Within the history, and not the slot this snapshot is about to fill.
        if (base && d > 0 && d < kHistory) {
            baseline = &base->frame;
            distance = uint8_t(d);
        }
    }
    Sent& slot = history_[sequence % kHistory];
    SnapshotHeader header{sequence, distance, layout_.hash()};
    // Nearly always everything fits; only then is it worth weighing bodies.
    // A budget too small for every body's one bit would send nothing at all.
    const size_t floor = kSnapshotHeaderBytes + (layout_.size() + 7) / 8 + 16;
    // Only deltas are held to the budget; a full snapshot may fill the packet. For 100 bodies the
    // floor is the header plus 13 + 16 bytes.
    const size_t capacity = baseline ? std::min(maxBytes_, std::max(deltaBytes_, floor)) : maxBytes_;
    lastDeferred_ = 0;
    size_t n = writeSnapshot(layout_, header, current, baseline, nullptr, out, capacity, &slot.frame);
    if (n > 0) {
        std::fill(waited_.begin(), waited_.end(), 0u);
    } else {
        chooseCarried(current, baseline, capacity);
        n = writeSnapshot(layout_, header, current, baseline, carry_.data(), out, capacity, &slot.frame);
    }
    // A slot whose write failed must never serve as a baseline.
    slot.used = n > 0;
    sentAny_ = true;
    lastBaseDistance_ = distance;
    return n;
}

bool SnapshotSender::receiveAck(const uint8_t* data, size_t size) {
    SnapshotAck ack;
    std::string error;
    if (!readSnapshotAck(data, size, ack, error)) {
        refusals_.note("snapshot: dropped an acknowledgement", error);
        return false;
    }
    const uint16_t last = uint16_t(next_ - 1);
    // With 4 sent last, an acknowledgement of 6 gives an age of 65534; the upper half of the range
    // means a snapshot still to come.
    const uint16_t age = uint16_t(last - ack.newest);
    if (!sentAny_ || age >= 0x8000) {
        refusals_.note("snapshot: dropped an acknowledgement",
                       "snapshot " + std::to_string(ack.newest) + " was never sent");
        return false;
    }
    if (!sent(ack.newest)) return false;  // older than the history: nothing to build on
    // Acknowledgements may arrive out of order; the signed difference keeps the baseline from
    // moving back and counts 2 as newer than 65535.
    if (!anyAcked_ || int16_t(ack.newest - newestAcked_) > 0) {
        newestAcked_ = ack.newest;
        anyAcked_ = true;
    }
    return true;
}

}  // namespace tp
