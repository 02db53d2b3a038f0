#pragma once
// CRC-32 (IEEE 802.3, reflected, as zlib computes it): detects damaged files.

#include <cstdint>
#include <string_view>

namespace tp {

uint32_t crc32(std::string_view bytes, uint32_t seed = 0);

}  // namespace tp
