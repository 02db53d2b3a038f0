#include "engine/net/snapshot_codec.h"

#include <array>
#include <cstring>

#include "engine/net/bit_stream.h"

namespace tp {

namespace {

// Delta classes, tuned on recorded chair play (bench/net_snapshot_bench.cpp):
// bits per axis or per rotation step of each class; the last class of every
// table is absolute. Class 0 of a free body's position or rotation means
// "unchanged" (the other part changed).
constexpr int kClassBits = 2;
constexpr std::array<int, 4> kFreePositionWidths = {0, 6, 11, -1};
constexpr std::array<int, 4> kFreeRotationWidths = {0, 5, 9, -1};
constexpr std::array<int, 4> kJointedRotationWidths = {4, 6, 9, -1};
constexpr int kFaceBits = 2;

bool fits(int64_t d, int bits) {
    if (bits <= 0) return d == 0;
    const int64_t half = int64_t(1) << (bits - 1);
    return d >= -half && d < half;
}

int64_t diff(uint32_t a, uint32_t b) { return int64_t(a) - int64_t(b); }

int positionClass(const PositionCode& c, const PositionCode& b) {
    for (int k = 0; k < 3; ++k) {
        const int w = kFreePositionWidths[size_t(k)];
        if (fits(diff(c.x, b.x), w) && fits(diff(c.y, b.y), w) && fits(diff(c.z, b.z), w)) return k;
    }
    return 3;
}

int rotationClass(const RotationCode& c, const RotationCode& b, const std::array<int, 4>& widths) {
    if (c.face != b.face) return 3;
    for (int k = 0; k < 3; ++k) {
        const int w = widths[size_t(k)];
        if (fits(diff(c.a, b.a), w) && fits(diff(c.b, b.b), w) && fits(diff(c.c, b.c), w)) return k;
    }
    return 3;
}

// Jointed bodies mostly turn less than 90° from their parent, so the last
// component is nearly always the largest: one bit for it, three otherwise.
size_t faceBits(SnapshotBodyKind kind, uint8_t face) {
    if (kind == SnapshotBodyKind::Free) return kFaceBits;
    return face == 3 ? 1 : 3;
}

size_t absoluteBits(const SnapshotLayout& layout, SnapshotBodyKind kind, const BodyCode& c) {
    size_t bits = faceBits(kind, c.rotation.face) + kRotationPackedBits;
    if (kind == SnapshotBodyKind::Free) bits += size_t(layout.positions().totalBits());
    return bits;
}

const BodyCode* baseOf(const SnapshotFrame* baseline, size_t i) {
    if (!baseline || i >= baseline->bodies.size() || !baseline->bodies[i].known) return nullptr;
    return &baseline->bodies[i];
}

bool sameCodes(SnapshotBodyKind kind, const BodyCode& a, const BodyCode& b) {
    if (a.rotation != b.rotation) return false;
    return kind == SnapshotBodyKind::Jointed || a.position == b.position;
}

// Whether body i changes in this packet (needs carrying).
bool changed(const SnapshotLayout& layout, size_t i, const BodyCode& c, const BodyCode* base) {
    if (!c.known) return false;
    return !base || !sameCodes(layout.body(i).kind, c, *base);
}

void writeSigned(BitWriter& w, int64_t d, int bits) { w.write(uint32_t(d + (int64_t(1) << (bits - 1))), bits); }
int64_t readSigned(BitReader& r, int bits) { return int64_t(r.read(bits)) - (int64_t(1) << (bits - 1)); }

void writeAbsoluteRotation(BitWriter& w, SnapshotBodyKind kind, const RotationCode& c) {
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

void writeAbsolutePosition(BitWriter& w, const SnapshotLayout& layout, const PositionCode& p) {
    const PositionQuantizer& q = layout.positions();
    w.write(p.x, q.bits(0)), w.write(p.y, q.bits(1)), w.write(p.z, q.bits(2));
}

bool readAbsolutePosition(BitReader& r, const SnapshotLayout& layout, PositionCode& p) {
    const PositionQuantizer& q = layout.positions();
    p.x = r.read(q.bits(0)), p.y = r.read(q.bits(1)), p.z = r.read(q.bits(2));
    return q.inRange(p);
}

void writeBody(BitWriter& w, const SnapshotLayout& layout, size_t i, const BodyCode& c, const BodyCode* base) {
    const SnapshotBodyKind kind = layout.body(i).kind;
    if (!base) {
        if (kind == SnapshotBodyKind::Free) writeAbsolutePosition(w, layout, c.position);
        writeAbsoluteRotation(w, kind, c.rotation);
        return;
    }
    if (kind == SnapshotBodyKind::Free) {
        const int pc = positionClass(c.position, base->position);
        w.write(uint32_t(pc), kClassBits);
        if (pc == 3) {
            writeAbsolutePosition(w, layout, c.position);
        } else if (pc > 0) {
            const int bits = kFreePositionWidths[size_t(pc)];
            writeSigned(w, diff(c.position.x, base->position.x), bits);
            writeSigned(w, diff(c.position.y, base->position.y), bits);
            writeSigned(w, diff(c.position.z, base->position.z), bits);
        }
    }
    const std::array<int, 4>& widths = kind == SnapshotBodyKind::Free ? kFreeRotationWidths : kJointedRotationWidths;
    const int rc = c.rotation == base->rotation && kind == SnapshotBodyKind::Free
                       ? 0
                       : rotationClass(c.rotation, base->rotation, widths);
    w.write(uint32_t(rc), kClassBits);
    if (rc == 3) {
        writeAbsoluteRotation(w, kind, c.rotation);
    } else if (widths[size_t(rc)] > 0) {
        const int bits = widths[size_t(rc)];
        writeSigned(w, diff(c.rotation.a, base->rotation.a), bits);
        writeSigned(w, diff(c.rotation.b, base->rotation.b), bits);
        writeSigned(w, diff(c.rotation.c, base->rotation.c), bits);
    }
}

bool addStep(uint16_t base, int64_t d, uint16_t& out) {
    const int64_t v = int64_t(base) + d;
    if (v < 0 || v >= int64_t(kRotationSteps)) return false;
    out = uint16_t(v);
    return true;
}

bool addAxis(uint32_t base, int64_t d, uint32_t maxCode, uint32_t& out) {
    const int64_t v = int64_t(base) + d;
    if (v < 0 || v > int64_t(maxCode)) return false;
    out = uint32_t(v);
    return true;
}

bool readBody(BitReader& r, const SnapshotLayout& layout, size_t i, BodyCode& c, const BodyCode* base) {
    const SnapshotBodyKind kind = layout.body(i).kind;
    c.known = true;
    if (!base) {
        if (kind == SnapshotBodyKind::Free && !readAbsolutePosition(r, layout, c.position)) return false;
        return readAbsoluteRotation(r, kind, c.rotation);
    }
    c.position = base->position;
    c.rotation = base->rotation;
    if (kind == SnapshotBodyKind::Free) {
        const int pc = int(r.read(kClassBits));
        if (pc == 3) {
            if (!readAbsolutePosition(r, layout, c.position)) return false;
        } else if (pc > 0) {
            const PositionQuantizer& q = layout.positions();
            const int bits = kFreePositionWidths[size_t(pc)];
            const int64_t dx = readSigned(r, bits), dy = readSigned(r, bits), dz = readSigned(r, bits);
            if (!addAxis(base->position.x, dx, q.maxCode(0), c.position.x) ||
                !addAxis(base->position.y, dy, q.maxCode(1), c.position.y) ||
                !addAxis(base->position.z, dz, q.maxCode(2), c.position.z))
                return false;
        }
    } else {
        c.position = {};
    }
    const std::array<int, 4>& widths = kind == SnapshotBodyKind::Free ? kFreeRotationWidths : kJointedRotationWidths;
    const int rc = int(r.read(kClassBits));
    if (rc == 3) return readAbsoluteRotation(r, kind, c.rotation);
    if (widths[size_t(rc)] > 0) {
        const int bits = widths[size_t(rc)];
        const int64_t da = readSigned(r, bits), db = readSigned(r, bits), dc = readSigned(r, bits);
        return addStep(base->rotation.a, da, c.rotation.a) && addStep(base->rotation.b, db, c.rotation.b) &&
               addStep(base->rotation.c, dc, c.rotation.c);
    }
    return true;
}

void writeHeader(BitWriter& w, const SnapshotHeader& h) {
    w.write(kSnapshotPacket, 8);
    w.write(h.sequence, 16);
    w.write(h.baseDistance, 8);
    w.write(h.layoutHash, 16);
}

}  // namespace

size_t snapshotBodyBits(const SnapshotLayout& layout, size_t i, const SnapshotFrame& current,
                        const SnapshotFrame* baseline) {
    const BodyCode& c = current.bodies[i];
    const BodyCode* base = baseOf(baseline, i);
    if (!changed(layout, i, c, base)) return 1;
    const SnapshotBodyKind kind = layout.body(i).kind;
    if (!base) return 1 + absoluteBits(layout, kind, c);
    size_t bits = 1;
    if (kind == SnapshotBodyKind::Free) {
        const int pc = positionClass(c.position, base->position);
        bits += kClassBits + (pc == 3 ? size_t(layout.positions().totalBits()) : size_t(3 * kFreePositionWidths[size_t(pc)]));
        const int rc = c.rotation == base->rotation ? 0 : rotationClass(c.rotation, base->rotation, kFreeRotationWidths);
        bits += kClassBits + (rc == 3 ? faceBits(kind, c.rotation.face) + kRotationPackedBits
                                      : size_t(3 * kFreeRotationWidths[size_t(rc)]));
    } else {
        const int rc = rotationClass(c.rotation, base->rotation, kJointedRotationWidths);
        bits += kClassBits + (rc == 3 ? faceBits(kind, c.rotation.face) + kRotationPackedBits
                                      : size_t(3 * kJointedRotationWidths[size_t(rc)]));
    }
    return bits;
}

size_t writeSnapshot(const SnapshotLayout& layout, const SnapshotHeader& header, const SnapshotFrame& current,
                     const SnapshotFrame* baseline, const uint8_t* carry, uint8_t* out, size_t capacity,
                     SnapshotFrame* sent) {
    BitWriter w(out, capacity);
    writeHeader(w, header);
    if (sent) {
        sent->sequence = header.sequence;
        sent->bodies.resize(layout.size());
    }
    for (size_t i = 0; i < layout.size(); ++i) {
        const BodyCode& c = current.bodies[i];
        const BodyCode* base = baseOf(baseline, i);
        const bool carried = changed(layout, i, c, base) && (!carry || carry[i]);
        w.writeBool(carried);
        if (carried) writeBody(w, layout, i, c, base);
        if (sent) {
            if (carried) {
                sent->bodies[i] = c;
                if (layout.body(i).kind == SnapshotBodyKind::Jointed) sent->bodies[i].position = {};
            } else {
                sent->bodies[i] = base ? *base : BodyCode{};
            }
        }
    }
    if (w.overflowed()) return 0;
    return w.byteCount();
}

bool readSnapshotHeader(const uint8_t* data, size_t size, SnapshotHeader& header, std::string& error) {
    if (size > SnapshotSettings::kLargestPacket) {
        error = "snapshot of " + std::to_string(size) + " bytes is over the 1200-byte limit";
        return false;
    }
    if (size < kSnapshotHeaderBytes) {
        error = "snapshot truncated: " + std::to_string(size) + " bytes, the header alone takes 6";
        return false;
    }
    if (data[0] != kSnapshotPacket) {
        error = "not a snapshot packet (first byte " + std::to_string(data[0]) + ")";
        return false;
    }
    BitReader r(data + 1, size - 1);
    header.sequence = uint16_t(r.read(16));
    header.baseDistance = uint8_t(r.read(8));
    header.layoutHash = uint16_t(r.read(16));
    return true;
}

bool readSnapshot(const SnapshotLayout& layout, const uint8_t* data, size_t size, const SnapshotFrame* baseline,
                  SnapshotFrame& out, std::string& error) {
    SnapshotHeader h;
    if (!readSnapshotHeader(data, size, h, error)) return false;
    if (h.layoutHash != layout.hash()) {
        error = "snapshot for another body layout (hash " + std::to_string(h.layoutHash) + ", ours " +
                std::to_string(layout.hash()) + ")";
        return false;
    }
    if (h.baseDistance == 0) {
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
    for (size_t i = 0; i < layout.size(); ++i) {
        const BodyCode* base = baseOf(baseline, i);
        if (!r.readBool()) {
            out.bodies[i] = base ? *base : BodyCode{};
            continue;
        }
        if (!readBody(r, layout, i, out.bodies[i], base)) {
            error = r.failed() ? "snapshot truncated in body " + std::to_string(i)
                               : "snapshot body " + std::to_string(i) + " has a code out of range";
            return false;
        }
    }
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
    const size_t n = writeSnapshot(layout, h, out, baseline, nullptr, again.data(), again.size(), nullptr);
    if (n != size || std::memcmp(again.data(), data, size) != 0) {
        error = "snapshot " + std::to_string(h.sequence) + " is not in its canonical encoding";
        return false;
    }
    return true;
}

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

}  // namespace tp
