// The reference rig's state after a fixed script, against a committed hash:
// any change that alters the simulation (solver settings, contact handling,
// drive rows, shape building, the order parts are added in) changes it.
//
// When a change is meant to alter the simulation, run this test, check the
// physics and gait tests still pass, and replace kExpected with the hash the
// failure prints, saying in the commit why the simulation changed. The value
// holds in the optimised and in the sanitizer (unoptimised) build: no
// fast-math, no fused multiply-add in our code (-ffp-contract=off), and
// Bullet is the same shared library in both.
//
// 64-bit Arm has a value of its own (the arm64 stage prints it): Debian's
// arm64 Bullet is built with fused multiply-adds, so the two processors part
// from the first step. Nothing relies on the two agreeing: in a networked
// game only the host simulates. See docs/portability.md.
#include "physics_fixture.h"
#include "tests/support/physics/reference_rig.h"

#include <cstdio>
#include <cstdlib>

using namespace tp;
using namespace phystest;

namespace {
#if defined(__aarch64__)
constexpr uint64_t kExpected = 0x680a37f3cbca32a9ull;
#else
constexpr uint64_t kExpected = 0x7ca9dac0bd06287aull;
#endif
constexpr int kSteps = 300;
}  // namespace

TEST(ReferenceHash, FixedScriptGivesTheCommittedState) {
    PhysicsScene s;
    s.ground();
    ReferenceRig rig = buildReferenceRig(s.world, {}, 1);
    // Stepped directly, so the frame loop's timing plays no part.
    const float dt = s.world.time().fixedDeltaTime;
    for (int i = 0; i < kSteps; ++i) {
        if (i % 10 == 0) {
            float swing = float((i / 10) % 6) * 6 - 15;
            for (size_t k = 0; k < 4; ++k) {
                float side = k % 2 ? 1.0f : -1.0f;
                rig.joints[2 * k]->targetRotation = Quat::euler(swing * side, 0, 0);
                rig.joints[2 * k + 1]->targetRotation = Quat::euler(-swing * side * 0.5f, 0, 0);
            }
        }
        s.physics.step(dt);
        // TETRAPOD_HASH_TRACE=1 prints every step's hash, to find the first
        // step at which two builds (or two processors) part.
        if (std::getenv("TETRAPOD_HASH_TRACE"))
            std::printf("step %d 0x%016llx\n", i + 1, (unsigned long long)s.physics.stateHash());
    }
    // Standing and moved: a script that let the rig fall over or stand still would be a poor reference.
    Vec3 seat = rig.seat->gameObject().transform().position();
    EXPECT_GT(seat.y, 0.55f);
    EXPECT_GT(Vec3(seat.x, 0, seat.z).length(), 0.01f);
    uint64_t h = s.physics.stateHash();
    EXPECT_EQ(h, kExpected) << "stateHash 0x" << std::hex << h;
}
