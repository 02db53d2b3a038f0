/*
 * Packs a frame of body codes into a snapshot of single bits, whole or as a delta against a
 * baseline frame, and unpacks it again. writeSnapshot decides which bodies to carry and passes
 * them to writeBody, whose helpers accept a BitWriter or a BitCounter, so snapshotBodyBits prices
 * a body with the code that writes it. The read helpers follow the write helpers bit for bit and
 * have to change with them. readSnapshot ends by encoding its result again and accepts only
 * identical bytes, so each frame has one valid encoding per header and baseline.
 */
#include "engine/net/snapshot_codec.h"

#include <array>
#include <cstring>

#include "engine/core/log.h"
#include "engine/net/bit_stream.h"

namespace tp {

namespace {

// Deltas against the baseline are coded per component: a 2-bit class picks
// the smallest width that holds it (class 0: unchanged), or, behind one
// leading bit, the whole value is sent absolute when a component is beyond
// the widest class (or a rotation's left-out component changed). Widths are
// tuned on recorded chair play (bench/net_snapshot_bench.cpp).
constexpr int kClassBits = 2;
// The four entries match the four values of a 2-bit class and must ascend, since widthClass takes
// the first that fits. They cover 0, -16..15, -128..127 and -2048..2047. The reader uses the same
// table, so a new width changes the packet format.
constexpr std::array<int, 4> kPositionWidths = {0, 5, 8, 12};   // millimetres
constexpr std::array<int, 4> kRotationWidths = {0, 3, 6, 10};   // rotation steps
constexpr int kFaceBits = 2;

// Counts bits the way BitWriter writes them, for the sender's budget.
struct BitCounter {
    size_t bits = 0;
    void write(uint32_t, int n) { bits += size_t(n); }
    void writeBool(bool) { ++bits; }
};

// Signed range of a field: 5 bits hold -16..15, so 16 already needs the next width. Width 0 holds
// only 0 and returns early, before the shift could get a negative count.
bool fits(int64_t d, int bits) {
    if (bits <= 0) return d == 0;
    const int64_t half = int64_t(1) << (bits - 1);
    return d >= -half && d < half;
}

// A position delta of 20 fails widths 0 and 5 and fits 8, giving class 2. -1 means that the value
// has to go absolute.
int widthClass(int64_t d, const std::array<int, 4>& widths) {
    for (int k = 0; k < 4; ++k)
        if (fits(d, widths[size_t(k)])) return k;
    return -1;
}

bool fitsClasses(const int64_t (&d)[3], const std::array<int, 4>& widths) {
    return widthClass(d[0], widths) >= 0 && widthClass(d[1], widths) >= 0 && widthClass(d[2], widths) >= 0;
}

// Widening to 64 bits before subtracting lets a decrease come out negative instead of wrapping.
void positionDeltas(const PositionCode& c, const PositionCode& b, int64_t (&d)[3]) {
    d[0] = int64_t(c.x) - int64_t(b.x), d[1] = int64_t(c.y) - int64_t(b.y), d[2] = int64_t(c.z) - int64_t(b.z);
}

void rotationDeltas(const RotationCode& c, const RotationCode& b, int64_t (&d)[3]) {
    d[0] = int64_t(c.a) - int64_t(b.a), d[1] = int64_t(c.b) - int64_t(b.b), d[2] = int64_t(c.c) - int64_t(b.c);
}

// Call only with deltas that passed fitsClasses, because a class of -1 would index outside
// `widths`.
template <class Out>
void writeClassed(Out& w, const int64_t (&d)[3], const std::array<int, 4>& widths) {
    for (int64_t v : d) {
        const int k = widthClass(v, widths);
        w.write(uint32_t(k), kClassBits);
        // Adding half the range makes the field unsigned: in 5 bits, -16 is sent as 0, -3 as 13
        // and 15 as 31.
        if (const int bits = widths[size_t(k)]; bits > 0) w.write(uint32_t(v + (int64_t(1) << (bits - 1))), bits);
    }
}

// Accepts a small delta in a wider class than it needs; the canonical check in readSnapshot
// refuses that later.
bool readClassed(BitReader& r, int64_t (&d)[3], const std::array<int, 4>& widths) {
    for (int64_t& v : d) {
        const int bits = widths[r.read(kClassBits)];
        v = bits > 0 ? int64_t(r.read(bits)) - (int64_t(1) << (bits - 1)) : 0;
    }
    return !r.failed();
}

// Jointed bodies mostly turn less than 90° from their parent, so the last
// component is nearly always the largest: one bit for it, three otherwise.
template <class Out>
void writeAbsoluteRotation(Out& w, SnapshotBodyKind kind, const RotationCode& c) {
    if (kind == SnapshotBodyKind::Free) {
        w.write(c.face, kFaceBits);
    } else if (c.face == 3) {
        w.writeBool(false);
    } else {
        w.writeBool(true);
        w.write(c.face, kFaceBits);
    }
    w.write(packRotation(c), kRotationPackedBits);
}

// False while the reader has not failed means a bad code rather than a short packet, and
// readSnapshot words its error by that difference.
bool readAbsoluteRotation(BitReader& r, SnapshotBodyKind kind, RotationCode& c) {
    uint8_t face;
    if (kind == SnapshotBodyKind::Free) {
        face = uint8_t(r.read(kFaceBits));
    } else if (!r.readBool()) {
        face = 3;
    } else {
        face = uint8_t(r.read(kFaceBits));
        if (face == 3) return false;  // has its own one-bit form
    }
    c = unpackRotation(face, r.read(kRotationPackedBits));
    return validRotation(c);
}

template <class Out>
void writeAbsolutePosition(Out& w, const SnapshotLayout& layout, const PositionCode& p) {
    const PositionQuantizer& q = layout.positions();
    w.write(p.x, q.bits(0)), w.write(p.y, q.bits(1)), w.write(p.z, q.bits(2));
}

bool readAbsolutePosition(BitReader& r, const SnapshotLayout& layout, PositionCode& p) {
    const PositionQuantizer& q = layout.positions();
    p.x = r.read(q.bits(0)), p.y = r.read(q.bits(1)), p.z = r.read(q.bits(2));
    // A field of whole bits can hold codes past the last valid one of its axis.
    return q.inRange(p);
}

// One axis beyond the widest class sends all three absolute. Deltas of 3, 0 and -20 stay classed
// and take 1 + 7 + 2 + 10 = 20 bits.
template <class Out>
void writePositionDelta(Out& w, const SnapshotLayout& layout, const PositionCode& c, const PositionCode& b) {
    int64_t d[3];
    positionDeltas(c, b, d);
    const bool absolute = !fitsClasses(d, kPositionWidths);
    w.writeBool(absolute);
    if (absolute) writeAbsolutePosition(w, layout, c);
    else writeClassed(w, d, kPositionWidths);
}

template <class Out>
void writeRotationDelta(Out& w, SnapshotBodyKind kind, const RotationCode& c, const RotationCode& b) {
    int64_t d[3];
    rotationDeltas(c, b, d);
    // With another component left out, a, b and c stand for different components than in the
    // baseline, so their differences would mean nothing.
    const bool absolute = c.face != b.face || !fitsClasses(d, kRotationWidths);
    w.writeBool(absolute);
    if (absolute) writeAbsoluteRotation(w, kind, c);
    else writeClassed(w, d, kRotationWidths);
}

// Null means that the body is coded whole. Writer and reader both decide this from the baseline,
// so no bit in the packet says which form follows.
const BodyCode* baseOf(const SnapshotFrame* baseline, size_t i) {
    if (!baseline || i >= baseline->bodies.size() || !baseline->bodies[i].known) return nullptr;
    return &baseline->bodies[i];
}

// Whether body i changes in this packet (needs carrying).
bool changed(const SnapshotLayout& layout, size_t i, const BodyCode& c, const BodyCode* base) {
    if (!c.known) return false;
    if (!base || c.rotation != base->rotation) return true;
    // writeBody sends no position for a jointed body, so a difference there must not cause it to
    // be carried.
    return layout.body(i).kind == SnapshotBodyKind::Free && c.position != base->position;
}

template <class Out>
void writeBody(Out& w, const SnapshotLayout& layout, size_t i, const BodyCode& c, const BodyCode* base) {
    const SnapshotBodyKind kind = layout.body(i).kind;
    if (!base) {
        if (kind == SnapshotBodyKind::Free) writeAbsolutePosition(w, layout, c.position);
        writeAbsoluteRotation(w, kind, c.rotation);
        return;
    }
    if (kind == SnapshotBodyKind::Jointed) {  // carried, so it turned
        writeRotationDelta(w, kind, c.rotation, base->rotation);
        return;
    }
    // A carried body has at least one of these set. A packet with both clear repeats the baseline
    // and fails the canonical check.
    const bool moved = c.position != base->position, turned = c.rotation != base->rotation;
    w.writeBool(moved);
    if (moved) writePositionDelta(w, layout, c.position, base->position);
    w.writeBool(turned);
    if (turned) writeRotationDelta(w, kind, c.rotation, base->rotation);
}

bool readPositionDelta(BitReader& r, const SnapshotLayout& layout, PositionCode& c, const PositionCode& b) {
    if (r.readBool()) return readAbsolutePosition(r, layout, c);
    int64_t d[3];
    if (!readClassed(r, d, kPositionWidths)) return false;
    const PositionQuantizer& q = layout.positions();
    const int64_t v[3] = {int64_t(b.x) + d[0], int64_t(b.y) + d[1], int64_t(b.z) + d[2]};
    // Checked while still signed and 64 bits wide: a base of 2 with a delta of -5 gives -3, which
    // would become a huge code once narrowed.
    for (int k = 0; k < 3; ++k)
        if (v[k] < 0 || v[k] > int64_t(q.maxCode(k))) return false;
    c = {uint32_t(v[0]), uint32_t(v[1]), uint32_t(v[2])};
    return true;
}

bool readRotationDelta(BitReader& r, SnapshotBodyKind kind, RotationCode& c, const RotationCode& b) {
    if (r.readBool()) return readAbsoluteRotation(r, kind, c);
    int64_t d[3];
    if (!readClassed(r, d, kRotationWidths)) return false;
    const int64_t v[3] = {int64_t(b.a) + d[0], int64_t(b.b) + d[1], int64_t(b.c) + d[2]};
    for (int64_t x : v)
        if (x < 0 || x >= int64_t(kRotationSteps)) return false;
    c = {b.face, uint16_t(v[0]), uint16_t(v[1]), uint16_t(v[2])};
    return true;
}

bool readBody(BitReader& r, const SnapshotLayout& layout, size_t i, BodyCode& c, const BodyCode* base) {
    const SnapshotBodyKind kind = layout.body(i).kind;
    // Starting from the baseline keeps what the packet leaves out, such as the position of a body
    // that only turned.
    c = base ? *base : BodyCode{};
    c.known = true;
    if (!base) {
        if (kind == SnapshotBodyKind::Free && !readAbsolutePosition(r, layout, c.position)) return false;
        return readAbsoluteRotation(r, kind, c.rotation);
    }
    if (kind == SnapshotBodyKind::Jointed) return readRotationDelta(r, kind, c.rotation, base->rotation);
    if (r.readBool() && !readPositionDelta(r, layout, c.position, base->position)) return false;
    if (r.readBool() && !readRotationDelta(r, kind, c.rotation, base->rotation)) return false;
    return true;
}

// The fields add up to 48 bits, exactly the 6 header bytes, so the bodies start on a byte boundary
// and readSnapshot can open a fresh reader there.
void writeHeader(BitWriter& w, uint8_t kind, const SnapshotHeader& h) {
    w.write(kind, 8);
    w.write(h.sequence, 16);
    w.write(h.baseDistance, 8);
    w.write(h.layoutHash, 16);
}

}  // namespace

// Counts the carry flag plus the body. A free body that moved by 3, 0 and -20 without turning
// costs 1 + 1 + 20 + 1 = 23 bits. Packets that carry all bodies or none omit the flags, so the sum
// over the bodies can exceed what is written.
size_t snapshotBodyBits(const SnapshotLayout& layout, size_t i, const SnapshotFrame& current,
                        const SnapshotFrame* baseline) {
    const BodyCode& c = current.bodies[i];
    const BodyCode* base = baseOf(baseline, i);
    if (!changed(layout, i, c, base)) return 1;
    BitCounter counter;
    counter.bits = 1;
    writeBody(counter, layout, i, c, base);
    return counter.bits;
}

size_t writeSnapshot(const SnapshotLayout& layout, const SnapshotHeader& header, const SnapshotFrame& current,
                     const SnapshotFrame* baseline, const uint8_t* carry, uint8_t* out, size_t capacity,
                     SnapshotFrame* sent) {
    // `carry` can only hold back changed bodies, not force unchanged ones in; null carries every
    // change.
    auto carried = [&](size_t i) {
        return changed(layout, i, current.bodies[i], baseOf(baseline, i)) && (!carry || carry[i]);
    };
    // An empty layout counts as none, not all, so its packet kind is unambiguous.
    bool all = layout.size() > 0, none = true;
    for (size_t i = 0; i < layout.size(); ++i) {
        const bool c = carried(i);
        all = all && c;
        none = none && !c;
    }
    BitWriter w(out, capacity);
    writeHeader(w, all ? kSnapshotAllPacket : none ? kSnapshotNonePacket : kSnapshotPacket, header);
    if (sent) {
        sent->sequence = header.sequence;
        sent->bodies.resize(layout.size());
    }
    for (size_t i = 0; i < layout.size(); ++i) {
        const BodyCode& c = current.bodies[i];
        const BodyCode* base = baseOf(baseline, i);
        const bool carries = all || (!none && carried(i));
        if (!all && !none) w.writeBool(carries);
        if (carries) writeBody(w, layout, i, c, base);
        if (sent) {
            if (carries) {
                sent->bodies[i] = c;
                // The packet holds no position for a jointed body, so the record of what was sent
                // must not claim one.
                if (layout.body(i).kind == SnapshotBodyKind::Jointed) sent->bodies[i].position = {};
            } else {
                // A body held back stays at its baseline, or unknown without one, so a later delta
                // against `sent` still includes its change.
                sent->bodies[i] = base ? *base : BodyCode{};
            }
        }
    }
    // Overflow is tested only here, so when 0 is returned `sent` is already filled and describes a
    // packet that was not produced.
    if (w.overflowed()) return 0;
    return w.byteCount();
}

bool readSnapshotHeader(const uint8_t* data, size_t size, SnapshotHeader& header, std::string& error) {
    // A packet of exactly 1200 bytes passes. This limit also bounds the size of the buffer that
    // readSnapshot encodes into again.
    if (size > SnapshotSettings::kLargestPacket) {
        error = "snapshot of " + std::to_string(size) + " bytes is over the 1200-byte limit";
        return false;
    }
    if (size < kSnapshotHeaderBytes) {
        error = "snapshot truncated: " + std::to_string(size) + " bytes, the header alone takes 6";
        return false;
    }
    if (data[0] != kSnapshotPacket && data[0] != kSnapshotAllPacket && data[0] != kSnapshotNonePacket) {
        error = "not a snapshot packet (first byte " + std::to_string(data[0]) + ")";
        return false;
    }
    BitReader r(data + 1, size - 1);
    header.sequence = uint16_t(r.read(16));
    header.baseDistance = uint8_t(r.read(8));
    header.layoutHash = uint16_t(r.read(16));
    return true;
}

// `out` is filled while reading, so its contents count only when this returns true. It must be a
// different frame from `baseline`, which the final check still compares against.
bool readSnapshot(const SnapshotLayout& layout, const uint8_t* data, size_t size, const SnapshotFrame* baseline,
                  SnapshotFrame& out, std::string& error) {
    SnapshotHeader h;
    if (!readSnapshotHeader(data, size, h, error)) return false;
    // Field widths and the number of bodies come from the layout, so under another layout the bits
    // would be split in the wrong places.
    if (h.layoutHash != layout.hash()) {
        error = "snapshot for another body layout (hash " + std::to_string(h.layoutHash) + ", ours " +
                std::to_string(layout.hash()) + ")";
        return false;
    }
    if (h.baseDistance == 0) {
        // The subtraction wraps at 16 bits: sequence 2 with distance 5 needs baseline 65533.
        baseline = nullptr;
    } else if (!baseline || baseline->sequence != uint16_t(h.sequence - h.baseDistance) ||
               baseline->bodies.size() != layout.size()) {
        error = "snapshot " + std::to_string(h.sequence) + " is a delta against " +
                std::to_string(uint16_t(h.sequence - h.baseDistance)) + ", which is not at hand";
        return false;
    }
    BitReader r(data + kSnapshotHeaderBytes, size - kSnapshotHeaderBytes);
    out.sequence = h.sequence;
    out.bodies.resize(layout.size());
    const bool all = data[0] == kSnapshotAllPacket, none = data[0] == kSnapshotNonePacket;
    for (size_t i = 0; i < layout.size(); ++i) {
        const BodyCode* base = baseOf(baseline, i);
        if (none || (!all && !r.readBool())) {
            // Assigned even when nothing was read, because `out` may still hold bodies from
            // earlier use.
            out.bodies[i] = base ? *base : BodyCode{};
            continue;
        }
        if (!readBody(r, layout, i, out.bodies[i], base)) {
            error = r.failed() ? "snapshot truncated in body " + std::to_string(i)
                               : "snapshot body " + std::to_string(i) + " has a code out of range";
            return false;
        }
    }
    // Carry flags are not checked as they are read, so a packet that ends among the last flags is
    // caught here.
    if (r.failed()) {
        error = "snapshot truncated";
        return false;
    }
    if (!r.atPaddedEnd()) {
        error = "snapshot has " + std::to_string(r.bitsLeft()) + " bits after its last body";
        return false;
    }
    // Canonical check: the writer must give these very bytes for this frame.
    std::array<uint8_t, SnapshotSettings::kLargestPacket> again;
    // Passing null for `carry` works because a decoded frame differs from the baseline only in
    // bodies the packet carried. This refuses an unchanged body marked as carried, an absolute
    // value where a delta fits, and flags where the all or none kind applies.
    const size_t n = writeSnapshot(layout, h, out, baseline, nullptr, again.data(), again.size(), nullptr);
    if (n != size || std::memcmp(again.data(), data, size) != 0) {
        error = "snapshot " + std::to_string(h.sequence) + " is not in its canonical encoding";
        return false;
    }
    return true;
}

// 8 + 16 + 32 bits fill 7 bytes exactly; `out` needs room for kSnapshotAckBytes.
size_t writeSnapshotAck(const SnapshotAck& ack, uint8_t* out) {
    BitWriter w(out, kSnapshotAckBytes);
    w.write(kSnapshotAckPacket, 8);
    w.write(ack.newest, 16);
    w.write(ack.bits, 32);
    return w.byteCount();
}

bool readSnapshotAck(const uint8_t* data, size_t size, SnapshotAck& ack, std::string& error) {
    if (size != kSnapshotAckBytes) {
        error = "snapshot acknowledgement of " + std::to_string(size) + " bytes, expected 7";
        return false;
    }
    if (data[0] != kSnapshotAckPacket) {
        error = "not a snapshot acknowledgement (first byte " + std::to_string(data[0]) + ")";
        return false;
    }
    BitReader r(data + 1, size - 1);
    ack.newest = uint16_t(r.read(16));
    ack.bits = r.read(32);
    return true;
}

// Logs the first ten refusals and then every hundredth, so 11 to 99 are silent and 100 is logged.
// Silent ones still count towards the total shown.
void SnapshotRefusals::note(std::string_view who, const std::string& why) {
    ++count_;
    if (count_ > 10 && count_ % 100 != 0) return;
    std::string line = std::string(who) + ": " + why;
    if (count_ > 1) line += " (" + std::to_string(count_) + " refused so far)";
    Log::warning(line);
}

}  // namespace tp
