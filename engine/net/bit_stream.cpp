/*
 * Moves values across byte boundaries in chunks that each stay within one byte. Reader and writer
 * walk the bits in the same order, so fields must be read with the widths they were written with.
 */
#include "engine/net/bit_stream.h"

namespace tp {

void BitWriter::write(uint32_t value, int bits) {
    if (bits <= 0 || overflow_) return;
    if (bits_ + size_t(bits) > capacityBits_) {
        overflow_ = true;
        return;
    }
    // Shifting by 32 would be undefined, so full-width values skip the mask.
    if (bits < 32) value &= (uint32_t(1) << bits) - 1;
    for (int done = 0; done < bits;) {
        const size_t byte = bits_ / 8;
        const int offset = int(bits_ % 8);
        const int take = (8 - offset) < (bits - done) ? (8 - offset) : (bits - done);
        // With 6 bits of a byte used, writing 13 in 4 bits puts its low two bits (01) at the top
        // of this byte and the other two (11) at the bottom of the next.
        const uint8_t chunk = uint8_t((value >> done) & ((1u << take) - 1));
        if (offset == 0) data_[byte] = 0;  // a fresh byte starts clean, so padding is zero
        data_[byte] = uint8_t(data_[byte] | (chunk << offset));
        done += take;
        bits_ += size_t(take);
    }
}

uint32_t BitReader::read(int bits) {
    if (bits <= 0 || failed_) return 0;
    if (bits_ + size_t(bits) > sizeBits_) {
        failed_ = true;
        return 0;
    }
    uint32_t value = 0;
    for (int done = 0; done < bits;) {
        const size_t byte = bits_ / 8;
        const int offset = int(bits_ % 8);
        const int take = (8 - offset) < (bits - done) ? (8 - offset) : (bits - done);
        const uint32_t chunk = (uint32_t(data_[byte]) >> offset) & ((1u << take) - 1);
        value |= chunk << done;
        done += take;
        bits_ += size_t(take);
    }
    return value;
}

bool BitReader::atPaddedEnd() const {
    // Eight or more bits left include a whole unread byte, which is not padding.
    if (failed_ || sizeBits_ - bits_ >= 8) return false;
    if (bits_ == sizeBits_) return true;
    const uint8_t last = data_[bits_ / 8];
    return (last >> (bits_ % 8)) == 0;
}

}  // namespace tp
