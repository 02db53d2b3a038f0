#pragma once
// RGBA colour, components 0..1, given as seen (sRGB, like hex codes and
// colour pickers). The renderer lights in linear space: see toLinear.

#include <cmath>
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

    // The colour's linear light (alpha unchanged) by the display's gamma of
    // 2.2, the exact inverse of the renderer's output encoding, so an unlit
    // colour shows as given.
    Color toLinear() const {
        auto f = [](float c) { return std::pow(c < 0 ? 0.0f : (c > 1 ? 1.0f : c), 2.2f); };
        return {f(r), f(g), f(b), a};
    }
};

}  // namespace tp
