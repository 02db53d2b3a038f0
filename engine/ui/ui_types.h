#pragma once
// Small value types of the widget layer: 2D vectors, rectangles and colours.
// Screen space is in pixels with the origin at the top-left and y pointing down,
// the same as the draw list and mouse positions.

#include <algorithm>
#include <cstdint>

namespace tp {

struct UiVec2 {
    float x = 0, y = 0;
    constexpr UiVec2() = default;
    constexpr UiVec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr UiVec2 operator+(UiVec2 o) const { return {x + o.x, y + o.y}; }
    constexpr UiVec2 operator-(UiVec2 o) const { return {x - o.x, y - o.y}; }
    constexpr UiVec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const UiVec2&) const = default;
};

struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;  // top-left corner and size
    constexpr float right() const { return x + w; }
    constexpr float bottom() const { return y + h; }
    constexpr UiVec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr bool contains(UiVec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    constexpr bool operator==(const UiRect&) const = default;
};

struct UiColor {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr UiColor() = default;
    constexpr UiColor(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr UiColor white() { return {1, 1, 1, 1}; }
    static constexpr UiColor black() { return {0, 0, 0, 1}; }
    static constexpr UiColor clear() { return {0, 0, 0, 0}; }
    constexpr UiColor operator*(UiColor o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const UiColor&) const = default;
    // 0xRRGGBBAA, each channel clamped to 0..1.
    uint32_t rgba() const {
        auto c = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        return (c(r) << 24) | (c(g) << 16) | (c(b) << 8) | c(a);
    }
};

}  // namespace tp
