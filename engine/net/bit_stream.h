#pragma once
// Bit packing for network packets: values of 1 to 32 bits, least significant
// bit first, into a fixed buffer. Neither side allocates. A writer that runs
// out of room and a reader that runs past the end set a flag instead of
// touching memory, so a caller checks once at the end.

#include <cstddef>
#include <cstdint>

namespace tp {

class BitWriter {
public:
    BitWriter(uint8_t* buffer, size_t capacityBytes) : data_(buffer), capacityBits_(capacityBytes * 8) {}

    // Writes the low `bits` bits of `value` (bits 0..32).
    void write(uint32_t value, int bits);
    void writeBool(bool b) { write(b ? 1u : 0u, 1); }

    size_t bitCount() const { return bits_; }
    // Bytes used, the last one padded with zero bits.
    size_t byteCount() const { return (bits_ + 7) / 8; }
    bool overflowed() const { return overflow_; }
    const uint8_t* data() const { return data_; }

private:
    uint8_t* data_;
    size_t capacityBits_;
    size_t bits_ = 0;
    bool overflow_ = false;
};

class BitReader {
public:
    BitReader(const uint8_t* data, size_t sizeBytes) : data_(data), sizeBits_(sizeBytes * 8) {}

    // Reads `bits` bits (0..32); past the end it reads zeros and fails.
    uint32_t read(int bits);
    bool readBool() { return read(1) != 0; }

    size_t bitsRead() const { return bits_; }
    size_t bitsLeft() const { return failed_ ? 0 : sizeBits_ - bits_; }
    bool failed() const { return failed_; }
    // True when what is left is the zero padding of the last byte.
    bool atPaddedEnd() const;

private:
    const uint8_t* data_;
    size_t sizeBits_;
    size_t bits_ = 0;
    bool failed_ = false;
};

// Bits needed to hold values 0..maxValue.
constexpr int bitsFor(uint32_t maxValue) {
    int n = 0;
    while (n < 32 && (uint64_t(1) << n) <= maxValue) ++n;
    return n;
}

}  // namespace tp
