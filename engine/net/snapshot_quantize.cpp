/*
 * Converts positions and rotations to integer codes and back. A position counts fixed steps from
 * the arena's minimum corner on each axis. A rotation is the index of its largest quaternion
 * component, the face, plus the ratios of the other three to it, each stored as an evenly spaced
 * angle. packRotation() joins those three steps into one number.
 */
#include "engine/net/snapshot_quantize.h"

#include <cmath>

#include "engine/net/bit_stream.h"

namespace tp {

namespace {

constexpr float kQuarterPi = kPi / 4;
constexpr float kMaxExtentMetres = 16000.0f;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

uint16_t angleStep(float ratio) {
    // The ratio lies in -1 to 1, so its angle lies within a quarter pi of zero: -1 maps to step 0
    // and 1 to the last step. The clamp below absorbs float error at the ends.
    const float t = (std::atan(ratio) + kQuarterPi) / (2 * kQuarterPi) * float(kRotationSteps - 1);
    const long s = std::lround(t);
    return uint16_t(s < 0 ? 0 : s > long(kRotationSteps - 1) ? long(kRotationSteps - 1) : s);
}

float stepRatio(uint16_t step) {
    return std::tan(float(step) / float(kRotationSteps - 1) * (2 * kQuarterPi) - kQuarterPi);
}

}  // namespace

PositionQuantizer::PositionQuantizer(Vec3 min, Vec3 max) : min_(min), max_(max) {
    if (!finite(min) || !finite(max)) {
        error_ = "the arena volume is not finite";
        return;
    }
    const float lo[3] = {min.x, min.y, min.z}, hi[3] = {max.x, max.y, max.z};
    for (int a = 0; a < 3; ++a) {
        const float extent = hi[a] - lo[a];
        if (!(extent > 0)) {
            error_ = "the arena volume is empty or inverted";
            return;
        }
        if (extent > kMaxExtentMetres) {
            error_ = "the arena volume is wider than 16 km";
            return;
        }
        // Rounds up so the last code reaches the far wall. The small subtraction stops division
        // noise from adding a code: 1000.0000004 steps give 1000, while 1000.3 give 1001.
        maxCode_[a] = uint32_t(std::ceil(double(extent) / double(kPositionStep) - 1e-6));
        bits_[a] = bitsFor(maxCode_[a]);
    }
}

bool PositionQuantizer::encode(Vec3 p, PositionCode& out) const {
    if (!valid() || !finite(p)) return false;
    auto axis = [](float v, float lo, uint32_t maxCode) {
        // A finite position outside the arena is pinned to the nearest wall, not refused. Clamping
        // comes before the cast because an out-of-range double has no defined uint32_t value.
        const double s = std::round((double(v) - double(lo)) / double(kPositionStep));
        return uint32_t(s < 0 ? 0.0 : s > double(maxCode) ? double(maxCode) : s);
    };
    out = {axis(p.x, min_.x, maxCode_[0]), axis(p.y, min_.y, maxCode_[1]), axis(p.z, min_.z, maxCode_[2])};
    return true;
}

Vec3 PositionQuantizer::decode(PositionCode c) const {
    return {float(double(min_.x) + double(c.x) * double(kPositionStep)),
            float(double(min_.y) + double(c.y) * double(kPositionStep)),
            float(double(min_.z) + double(c.z) * double(kPositionStep))};
}

bool encodeRotation(Quat q, RotationCode& out) {
    const float v[4] = {q.x, q.y, q.z, q.w};
    float lengthSq = 0;
    for (float f : v) {
        if (!std::isfinite(f)) return false;
        lengthSq += f * f;
    }
    // Too short a quaternion has no usable direction, and finite components can still overflow
    // when squared.
    if (!(lengthSq > 1e-12f) || !std::isfinite(lengthSq)) return false;
    int face = 0;
    for (int i = 1; i < 4; ++i)
        if (std::fabs(v[i]) > std::fabs(v[face])) face = i;
    // Ratios to the largest component are the same for q and -q, and need no normalising.
    uint16_t steps[3];
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != face) steps[k++] = angleStep(v[i] / v[face]);
    // For (0, 0, 0.6, 0.8) the face is 3 and the ratios are 0, 0 and 0.75. Decoding sets w to 1
    // and divides by the length 1.25, which gives 0.6 and 0.8 back, apart from step rounding.
    out = {uint8_t(face), steps[0], steps[1], steps[2]};
    return true;
}

bool validRotation(RotationCode c) {
    return c.face < 4 && c.a < kRotationSteps && c.b < kRotationSteps && c.c < kRotationSteps;
}

Quat decodeRotation(RotationCode c) {
    if (!validRotation(c)) return Quat::identity();
    float v[4];
    const uint16_t steps[3] = {c.a, c.b, c.c};
    for (int i = 0, k = 0; i < 4; ++i) v[i] = i == c.face ? 1.0f : stepRatio(steps[k++]);
    const float inv = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
    return {v[0] * inv, v[1] * inv, v[2] * inv, v[3] * inv};
}

uint32_t packRotation(RotationCode c) {
    // Digits in base kRotationSteps, a lowest. If the base were 10, steps 3, 4, 5 would pack to
    // 543, and unpackRotation() would peel them off in the same order.
    return uint32_t(c.a) + kRotationSteps * (uint32_t(c.b) + kRotationSteps * uint32_t(c.c));
}

RotationCode unpackRotation(uint8_t face, uint32_t packed) {
    RotationCode c;
    c.face = face;
    c.a = uint16_t(packed % kRotationSteps);
    packed /= kRotationSteps;
    c.b = uint16_t(packed % kRotationSteps);
    c.c = uint16_t(packed / kRotationSteps);  // over range for packed ≥ steps³, so validRotation refuses it
    return c;
}

}  // namespace tp
