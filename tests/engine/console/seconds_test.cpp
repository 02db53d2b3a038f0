// `seconds S` advances S seconds of real time (S x the time scale of game
// time): headless in whole fixed-length frames, in a window exactly, the last
// measured frame cut short.
#include <gtest/gtest.h>

#include "engine/platform/runtime.h"

using namespace tp;

namespace {

struct Advance {
    double real, game;
};

Advance advance(Runtime& rt, const char* line) {
    const TimeState before = rt.world().time();
    EXPECT_TRUE(rt.console().execute(line)) << line;
    const TimeState& after = rt.world().time();
    return {after.unscaledTime - before.unscaledTime, after.time - before.time};
}

}  // namespace

TEST(SecondsCommand, HeadlessAdvancesWholeFramesToWithinOneFrame) {
    RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    Runtime rt(o);
    const double frame = 1.0 / 60;
    for (const char* line : {"seconds 0.5", "seconds 0.41", "seconds 0.001"}) {
        const double s = std::stod(line + 8);
        Advance a = advance(rt, line);
        EXPECT_GE(a.real, s - 1e-6) << line;
        EXPECT_LT(a.real, s + frame) << line;
        EXPECT_NEAR(a.game, a.real, 1e-6) << line;
    }
    EXPECT_NEAR(advance(rt, "seconds 0.5").real, 0.5, 1e-6) << "30 frames of 1/60 s";
    ASSERT_TRUE(rt.console().execute("timescale 2"));
    Advance a = advance(rt, "seconds 0.5");
    EXPECT_NEAR(a.game, 2 * a.real, 1e-6);
    EXPECT_NEAR(a.real, 0.5, 1e-6);
    EXPECT_EQ(advance(rt, "seconds 0").real, 0);
}

// The windowed frames measure real time, whatever the display's pace.
TEST(SecondsCommand, InAWindowAdvancesExactly) {
    RuntimeOptions o;
    o.quietLog = true;
    Runtime rt(o);
    if (!rt.startError().empty()) GTEST_SKIP() << rt.startError();
    rt.runOneFrame();
    for (const char* line : {"seconds 0.5", "seconds 0.25"}) {
        const double s = std::stod(line + 8);
        Advance a = advance(rt, line);
        EXPECT_NEAR(a.real, s, 1e-4) << line;
        EXPECT_NEAR(a.game, s, 1e-4) << line;
    }
    ASSERT_TRUE(rt.console().execute("timescale 0.5"));
    Advance a = advance(rt, "seconds 0.25");
    EXPECT_NEAR(a.real, 0.25, 1e-4);
    EXPECT_NEAR(a.game, 0.125, 1e-4);
}
