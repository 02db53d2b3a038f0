#pragma once
// Linear RGBA colour, components 0..1.

#include <cstdint>

namespace tp {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    // From 0xRRGGBB.
    static constexpr Color hex(uint32_t rgb, float alpha = 1) {
        return {float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f, float(rgb & 0xff) / 255.0f,
                alpha};
    }
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace tp
