/*
 * Computes a table-driven CRC-32 one byte at a time. Passing an earlier result as the seed
 * continues that sum, because inverting the seed undoes the final inversion.
 */
#include "engine/storage/crc32.h"

#include <array>

namespace tp {
namespace {
constexpr std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr auto kTable = makeTable();
}  // namespace

uint32_t crc32(std::string_view bytes, uint32_t seed) {
    uint32_t c = ~seed;
    for (unsigned char b : bytes) c = kTable[(c ^ b) & 0xFFu] ^ (c >> 8);
    return ~c;
}

}  // namespace tp
