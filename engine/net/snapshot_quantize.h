#pragma once
// Quantised body poses for snapshots. Positions: 1 mm steps inside the arena
// volume (a setting), so each axis takes only the bits its extent needs.
// Rotations: "smallest three" with an equal-angle mapping. The largest
// component of the unit quaternion (made positive, so q and -q share a code)
// is left out; the other three are divided by it and stored as the angles
// atan(q_i / q_largest) in [-45°, 45°], 812 steps each, packed together in
// 29 bits. Equal angles spread the error evenly over the sphere, so 2 + 29
// bits stay within 0.2° where plain components need 33.

#include <cstdint>

#include "engine/core/math.h"

namespace tp {

struct PositionCode {
    uint32_t x = 0, y = 0, z = 0;
    constexpr bool operator==(const PositionCode&) const = default;
};

struct RotationCode {
    uint8_t face = 3;          // index of the left-out largest component: x y z w
    uint16_t a = 0, b = 0, c = 0;  // the other three in x y z w order, 0..kRotationSteps-1
    constexpr bool operator==(const RotationCode&) const = default;
};

constexpr uint32_t kRotationSteps = 812;
constexpr int kRotationPackedBits = 29;  // kRotationSteps³ < 2^29
constexpr float kPositionStep = 0.001f;   // metres

class PositionQuantizer {
public:
    PositionQuantizer() : PositionQuantizer(Vec3{-64, -16, -64}, Vec3{64, 48, 64}) {}
    // An empty, inverted or non-finite volume, or one wider than 16 km on an
    // axis, is refused: valid() is false and error() says why.
    PositionQuantizer(Vec3 min, Vec3 max);

    bool valid() const { return error_ == nullptr; }
    const char* error() const { return error_; }
    Vec3 min() const { return min_; }
    Vec3 max() const { return max_; }
    // Bits of one axis's code (0 x, 1 y, 2 z) and its largest value.
    int bits(int axis) const { return bits_[axis]; }
    uint32_t maxCode(int axis) const { return maxCode_[axis]; }
    int totalBits() const { return bits_[0] + bits_[1] + bits_[2]; }

    // Refuses a non-finite position; one outside the volume is clamped to it.
    bool encode(Vec3 p, PositionCode& out) const;
    Vec3 decode(PositionCode c) const;
    bool inRange(PositionCode c) const { return c.x <= maxCode_[0] && c.y <= maxCode_[1] && c.z <= maxCode_[2]; }

private:
    Vec3 min_, max_;
    int bits_[3] = {0, 0, 0};
    uint32_t maxCode_[3] = {0, 0, 0};
    const char* error_ = nullptr;
};

// Refuses a non-finite or zero-length quaternion; others are normalised first.
bool encodeRotation(Quat q, RotationCode& out);
// Any code decodes; one with face > 3 or a step out of range decodes as identity.
Quat decodeRotation(RotationCode c);
bool validRotation(RotationCode c);

uint32_t packRotation(RotationCode c);  // the three steps in 29 bits
RotationCode unpackRotation(uint8_t face, uint32_t packed);

}  // namespace tp
