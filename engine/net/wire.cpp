/*
 * Turns numbers, texts and byte strings into their wire form and back. The writer appends to the
 * caller's buffer without checking limits, while the reader moves one cursor over a borrowed view.
 * Reads go through need(), which tests the sticky error and the remaining length before the cursor
 * moves. A caller can therefore run a whole sequence of reads and test ok() or expectEnd() once
 * afterwards. The input must outlive the reader and the views that bytes() and raw() return.
 */
#include "engine/net/wire.h"

#include <cmath>
#include <cstring>

namespace tp::net {

void WireWriter::u16(uint16_t v) {
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
}

void WireWriter::u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i)));
}

void WireWriter::u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) u8(uint8_t(v >> (8 * i)));
}

// Emits seven bits per byte, lowest group first, with the top bit set while more follow: 300
// becomes 0xAC 0x02. Zero still takes one byte.
void WireWriter::varint(uint64_t v) {
    while (v >= 0x80) {
        u8(uint8_t(v) | 0x80);
        v >>= 7;
    }
    u8(uint8_t(v));
}

void WireWriter::f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    u32(bits);
}

void WireWriter::text(std::string_view s) {
    varint(s.size());
    out_.insert(out_.end(), s.begin(), s.end());
}

void WireWriter::bytes(ByteView b) {
    varint(b.size());
    raw(b);
}

// The position is recorded before the cursor jumps to the end. The jump makes atEnd() true, so
// atEnd() alone does not prove a good read.
void WireReader::fail(std::string reason) {
    if (error_.empty()) error_ = std::move(reason) + " at byte " + std::to_string(pos_);
    pos_ = in_.size();
}

bool WireReader::need(size_t n, const char* what) {
    if (!ok()) return false;
    if (remaining() < n) {
        fail(std::string("truncated ") + what);
        return false;
    }
    return true;
}

bool WireReader::expectEnd(std::string_view what) {
    if (ok() && !atEnd()) fail(std::to_string(remaining()) + " stray bytes after " + std::string(what));
    return ok();
}

uint8_t WireReader::u8() {
    if (!need(1, "byte")) return 0;
    return in_[pos_++];
}

uint16_t WireReader::u16() {
    if (!need(2, "16-bit value")) return 0;
    uint16_t v = uint16_t(in_[pos_] | (in_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

uint32_t WireReader::u32() {
    if (!need(4, "32-bit value")) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(in_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
}

uint64_t WireReader::u64() {
    if (!need(8, "64-bit value")) return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(in_[pos_ + i]) << (8 * i);
    pos_ += 8;
    return v;
}

uint64_t WireReader::varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (!need(1, "varint")) return 0;
        uint8_t b = in_[pos_++];
        // Nine bytes carry 63 bits, so the tenth may add only bit 63; a larger value, or a
        // continuation bit, is refused.
        if (shift == 63 && b > 1) {
            fail("varint overflows 64 bits");
            return 0;
        }
        v |= uint64_t(b & 0x7f) << shift;
        if (!(b & 0x80)) {
            // A zero last byte adds nothing: 0x80 0x00 would be a second spelling of 0.
            if (b == 0 && shift > 0) {
                fail("over-long varint");
                return 0;
            }
            return v;
        }
    }
    fail("varint longer than 10 bytes");
    return 0;
}

uint32_t WireReader::varint32() {
    uint64_t v = varint();
    if (v > 0xffffffffull) {
        fail("value does not fit in 32 bits");
        return 0;
    }
    return uint32_t(v);
}

int32_t WireReader::svarint32() {
    int64_t v = svarint();
    if (v < INT32_MIN || v > INT32_MAX) {
        fail("value does not fit in 32 bits");
        return 0;
    }
    return int32_t(v);
}

float WireReader::f32() {
    uint32_t bits = u32();
    float v;
    std::memcpy(&v, &bits, 4);
    if (!std::isfinite(v)) {
        fail("non-finite real");
        return 0;
    }
    return v;
}

bool WireReader::flag() {
    uint8_t b = u8();
    if (b > 1) fail("flag neither 0 nor 1");
    return b == 1;
}

std::string WireReader::text(size_t maxBytes) {
    ByteView b = bytes(maxBytes);
    return std::string(b.begin(), b.end());
}

ByteView WireReader::bytes(size_t maxBytes) {
    uint64_t n = varint();
    if (!ok()) return {};
    // Compared in 64 bits before the cast, so a huge length cannot shrink into an acceptable one
    // where size_t is narrower.
    if (n > maxBytes) {
        fail("length " + std::to_string(n) + " over the limit of " + std::to_string(maxBytes));
        return {};
    }
    return raw(size_t(n));
}

ByteView WireReader::raw(size_t n) {
    if (!need(n, "bytes")) return {};
    ByteView v = in_.subspan(pos_, n);
    pos_ += n;
    return v;
}

size_t WireReader::count(size_t maxCount) {
    uint64_t n = varint();
    if (!ok()) return 0;
    if (n > maxCount) {
        fail("count " + std::to_string(n) + " over the limit of " + std::to_string(maxCount));
        return 0;
    }
    if (n > remaining()) {
        fail("count " + std::to_string(n) + " longer than the message");
        return 0;
    }
    return size_t(n);
}

// Passing an earlier result as h continues that hash, as if the two texts had been joined.
uint64_t fnv1a64(std::string_view text, uint64_t h) {
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace tp::net
