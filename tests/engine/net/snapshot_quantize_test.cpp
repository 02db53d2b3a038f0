/*
 * Checks the low layers of a snapshot: packing values bit by bit, and turning positions and
 * rotations into integer codes and back. Random inputs with fixed seeds measure the worst error,
 * and hand-picked ones cover the edges. The encoders report bad input through their result and
 * leave the output code as it was, while codes have range checks of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "engine/net/bit_stream.h"
#include "engine/net/snapshot_quantize.h"

namespace tp {
namespace {

// In double precision: float acos near 1 is only good to about 0.04°.
double angleDegrees(Quat a, Quat b) {
    // The absolute value makes q and -q count as the same rotation, and dividing by both lengths
    // allows for inputs that are not quite unit length.
    const double d = std::fabs(double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w) /
                     std::sqrt((double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z + double(a.w) * a.w) *
                               (double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z + double(b.w) * b.w));
    // Half the angle has cosine d and sine sqrt(1 - d * d), so d = 0 gives 2 * 90 = 180 degrees.
    // The max keeps a d rounded just above 1 from asking for the root of a negative number.
    return 2 * std::atan2(std::sqrt(std::max(0.0, 1 - d * d)), std::min(d, 1.0)) * 180 / 3.14159265358979323846;
}

// Four normal samples, normalised, favour no direction, so the rotations are spread evenly.
Quat randomRotation(std::mt19937& rng) {
    std::normal_distribution<float> n;
    return Quat{n(rng), n(rng), n(rng), n(rng)}.normalized();
}

TEST(BitStream, ValuesOfEveryWidthComeBackAndOverrunsAreFlagged) {
    uint8_t buf[80];
    BitWriter w(buf, sizeof buf);
    std::mt19937 rng(3);
    std::vector<std::pair<uint32_t, int>> written;
    for (int bits = 1; bits <= 32; ++bits) {
        // Shifting a 32-bit value by 32 is undefined, so the full width gets its own mask; 3 bits
        // give 8 - 1 = 7.
        const uint32_t v = uint32_t(rng()) & (bits == 32 ? ~0u : (1u << bits) - 1);
        w.write(v, bits);
        written.push_back({v, bits});
    }
    ASSERT_FALSE(w.overflowed());
    EXPECT_EQ(w.byteCount(), (528u + 7) / 8);  // 1 + 2 + ... + 32 bits
    BitReader r(buf, w.byteCount());
    for (auto [v, bits] : written) EXPECT_EQ(r.read(bits), v) << bits;
    EXPECT_TRUE(r.atPaddedEnd());
    EXPECT_EQ(r.read(9), 0u);
    EXPECT_TRUE(r.failed());

    uint8_t small[2];
    BitWriter full(small, sizeof small);
    full.write(0x1ff, 9);
    // 9 + 8 = 17 bits, one more than the buffer holds. The second write is dropped whole, so the
    // count stays at 9.
    full.write(0xff, 8);
    EXPECT_TRUE(full.overflowed());
    EXPECT_EQ(full.bitCount(), 9u);
}

TEST(PositionQuantizer, StaysWithinHalfAMillimetreAndTakesOnlyTheBitsTheArenaNeeds) {
    const PositionQuantizer q({-64, -16, -64}, {64, 48, 64});
    ASSERT_TRUE(q.valid());
    // 128 m in steps of about 1 mm takes some 128,000 values, which fit in 2^17 = 131,072; the 64
    // m height fits in 2^16 = 65,536.
    EXPECT_EQ(q.bits(0), 17);
    EXPECT_EQ(q.bits(1), 16);
    EXPECT_EQ(q.bits(2), 17);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-64, 64), y(-16, 48);
    float worst = 0;
    for (int i = 0; i < 20000; ++i) {
        const Vec3 p{x(rng), y(rng), x(rng)};
        PositionCode c;
        ASSERT_TRUE(q.encode(p, c));
        ASSERT_TRUE(q.inRange(c));
        const Vec3 back = q.decode(c);
        worst = std::max({worst, std::fabs(back.x - p.x), std::fabs(back.y - p.y), std::fabs(back.z - p.z)});
    }
    // Half a step, plus room for float rounding at coordinates near 64.
    EXPECT_LE(worst, 0.0005f + 1e-5f);

    // Outside the arena: clamped to its faces, not wrapped.
    PositionCode c;
    ASSERT_TRUE(q.encode({100, -50, 0}, c));
    EXPECT_NEAR(q.decode(c).x, 64.0f, 1e-5f);
    EXPECT_NEAR(q.decode(c).y, -16.0f, 1e-5f);
}

TEST(PositionQuantizer, RefusesNonFinitePositionsAndBadVolumes) {
    const PositionQuantizer q;
    PositionCode c{1, 2, 3};
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(q.encode({nan, 0, 0}, c));
    EXPECT_FALSE(q.encode({0, inf, 0}, c));
    EXPECT_FALSE(q.encode({0, 0, -inf}, c));
    EXPECT_EQ(c, (PositionCode{1, 2, 3}));

    struct Bad {
        Vec3 min, max;
    };
    // In turn: no width, corners swapped, not a number, infinite, and a span of 18,000 m.
    for (const Bad& b : {Bad{{0, 0, 0}, {0, 1, 1}}, Bad{{1, 0, 0}, {0, 1, 1}}, Bad{{nan, 0, 0}, {1, 1, 1}},
                         Bad{{0, 0, 0}, {inf, 1, 1}}, Bad{{-9000, 0, 0}, {9000, 1, 1}}}) {
        const PositionQuantizer bad(b.min, b.max);
        EXPECT_FALSE(bad.valid());
        EXPECT_NE(bad.error(), nullptr);
        EXPECT_FALSE(bad.encode({0, 0, 0}, c));
    }
}

TEST(RotationCode, StaysWithinAFifthOfADegreeAndBothSignsShareACode) {
    std::mt19937 rng(11);
    double worst = 0;
    for (int i = 0; i < 200000; ++i) {
        const Quat q = randomRotation(rng);
        RotationCode c, neg;
        ASSERT_TRUE(encodeRotation(q, c));
        ASSERT_TRUE(encodeRotation(Quat{-q.x, -q.y, -q.z, -q.w}, neg));
        ASSERT_EQ(c, neg);
        ASSERT_TRUE(validRotation(c));
        worst = std::max(worst, angleDegrees(q, decodeRotation(c)));
    }
    EXPECT_LE(worst, 0.2);
    // Near-identity and axis-aligned rotations, where the largest component ties.
    for (Quat q : {Quat::identity(), Quat{0.5f, 0.5f, 0.5f, 0.5f}, Quat{0.70710678f, 0, 0, 0.70710678f},
                   Quat{0, 1, 0, 0}, Quat::axisAngle({0, 1, 0}, 179.99f)}) {
        RotationCode c;
        ASSERT_TRUE(encodeRotation(q, c));
        EXPECT_LE(angleDegrees(q, decodeRotation(c)), 0.2);
    }
}

TEST(RotationCode, RefusesNonFiniteAndZeroQuaternionsAndOutOfRangeCodes) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    RotationCode c{1, 2, 3, 4};
    // The last one is finite, but squaring 1e30 overflows a float, so its length cannot be used to
    // normalise it.
    for (Quat q : {Quat{nan, 0, 0, 1}, Quat{0, 0, inf, 1}, Quat{0, 0, 0, 0}, Quat{1e30f, 1e30f, 1e30f, 1e30f}})
        EXPECT_FALSE(encodeRotation(q, c));
    EXPECT_EQ(c, (RotationCode{1, 2, 3, 4}));

    EXPECT_FALSE(validRotation({4, 0, 0, 0}));
    EXPECT_FALSE(validRotation({0, uint16_t(kRotationSteps), 0, 0}));
    EXPECT_EQ(decodeRotation({4, 0, 0, 0}), Quat::identity());
    // The packed form: every valid code comes back; packed values past steps³ are refused.
    const RotationCode last{2, uint16_t(kRotationSteps - 1), uint16_t(kRotationSteps - 1), uint16_t(kRotationSteps - 1)};
    // Valid packed values run from 0 to steps³ - 1, so the largest code has to fit in the bits
    // while the all-ones pattern lies beyond it.
    EXPECT_LT(packRotation(last), uint32_t(1) << kRotationPackedBits);
    EXPECT_EQ(unpackRotation(2, packRotation(last)), last);
    EXPECT_FALSE(validRotation(unpackRotation(0, (uint32_t(1) << kRotationPackedBits) - 1)));
}

}  // namespace
}  // namespace tp
