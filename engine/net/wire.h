#pragma once
// Byte encodings shared by every network message: little-endian fixed widths,
// LEB128 varints (zigzag for signed), length-prefixed texts. Canonical only:
// the reader refuses over-long varints and non-0/1 flags, so a message that
// reads back writes back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tp::net {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

class WireWriter {
public:
    explicit WireWriter(Bytes& out) : out_(out) {}

    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void u64(uint64_t v);
    void varint(uint64_t v);
    void svarint(int64_t v) { varint((uint64_t(v) << 1) ^ uint64_t(v >> 63)); }
    void f32(float v);
    void flag(bool v) { u8(v ? 1 : 0); }
    void text(std::string_view s);  // varint length, then the bytes
    void bytes(ByteView b);         // varint length, then the bytes
    void raw(ByteView b) { out_.insert(out_.end(), b.begin(), b.end()); }

    size_t size() const { return out_.size(); }
    Bytes& buffer() { return out_; }

private:
    Bytes& out_;
};

// Reads from a byte range. The first failure sticks: every later read returns
// a zero value, and error() names what was wrong and where.
class WireReader {
public:
    explicit WireReader(ByteView in) : in_(in) {}

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();
    uint64_t varint();
    int64_t svarint() {
        uint64_t v = varint();
        return int64_t(v >> 1) ^ -int64_t(v & 1);
    }
    // A varint that must fit in 32 bits.
    uint32_t varint32();
    int32_t svarint32();
    float f32();  // NaN and infinities are refused
    bool flag();
    // A text of at most `maxBytes` bytes.
    std::string text(size_t maxBytes);
    // A byte string of at most `maxBytes` bytes (a view into the input).
    ByteView bytes(size_t maxBytes);
    // The next n bytes as they are.
    ByteView raw(size_t n);
    // A count of items that each take at least one byte, at most `maxCount`:
    // refuses counts the remaining bytes could not hold, before anything is allocated.
    size_t count(size_t maxCount);

    bool ok() const { return error_.empty(); }
    bool atEnd() const { return pos_ == in_.size(); }
    size_t remaining() const { return in_.size() - pos_; }
    size_t position() const { return pos_; }
    const std::string& error() const { return error_; }
    // Marks the input bad (the first reason wins).
    void fail(std::string reason);
    // Refuses bytes left over after a complete message.
    bool expectEnd(std::string_view what);

private:
    bool need(size_t n, const char* what);

    ByteView in_;
    size_t pos_ = 0;
    std::string error_;
};

// FNV-1a, 64-bit: registration tables and call identifiers hash with it, the
// same on every build of the same sources.
uint64_t fnv1a64(std::string_view text, uint64_t seed = 0xcbf29ce484222325ull);
inline uint32_t fnv1a32(std::string_view text) {
    uint64_t h = fnv1a64(text);
    return uint32_t(h ^ (h >> 32));
}

}  // namespace tp::net
