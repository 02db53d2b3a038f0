// Fixed steps, time scale, delayed calls by name and waits in scaled and real time.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

using namespace tp;

namespace {
// Counts fixed steps and calls of ping(). The method is registered in reflect() so that
// invoke("ping", ...) can find it by its name.
struct Ticker : Component {
    int fixed = 0, pings = 0;
    void fixedUpdate() override { ++fixed; }
    void ping() { ++pings; }
    static void reflect(TypeBuilder<Ticker>& t) { t.method("ping", &Ticker::ping); }
};

struct TimeTest : ::testing::Test {
    World world;
    Ticker* t = nullptr;
    void SetUp() override { t = world.createObject("T")->addComponent<Ticker>(); }
    void run(int frames, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) world.runFrame(dt);
    }
};
}  // namespace

TEST_F(TimeTest, FixedStepsFollowScaledTime) {
    run(60);  // one second at 60 fps
    // Fifty steps in one second means a fixed step of 0.02 s.
    EXPECT_EQ(t->fixed, 50);
    world.time().timeScale = 4;
    run(60);
    // The first 50 steps plus 4 * 50 from the second run.
    EXPECT_EQ(t->fixed, 250) << "time scale 4 runs fixed steps four times as often";
    world.time().timeScale = 0;
    run(60);
    EXPECT_EQ(t->fixed, 250) << "time scale 0 stops fixed steps";
}

TEST_F(TimeTest, StepCapDropsTimeOnAVeryLongFrame) {
    world.time().maxFixedStepsPerFrame = 5;
    // At 0.02 s a step, 0.3 s holds 15 steps, of which the cap lets 5 run. The empty frame that
    // follows would reveal the other 10 if they had been kept.
    world.runFrame(0.3f);
    EXPECT_EQ(t->fixed, 5);
    world.runFrame(0.0f);
    EXPECT_EQ(t->fixed, 5) << "the dropped time is not caught up later";
}

TEST_F(TimeTest, InvokeByNameRunsOnScaledTime) {
    t->invoke("ping", 0.5f);
    EXPECT_TRUE(t->isInvoking("ping"));
    // 29 frames are 0.483 s, just short of the delay. Two more make 0.517 s, so the result does
    // not hang on rounding at frame 30, where the time is exactly due.
    run(29);
    EXPECT_EQ(t->pings, 0);
    run(2);
    EXPECT_EQ(t->pings, 1);
    EXPECT_FALSE(t->isInvoking("ping"));

    t->invoke("ping", 0.5f);
    world.time().timeScale = 0;
    run(120);
    EXPECT_EQ(t->pings, 1) << "paused: scaled calls wait";
    world.time().timeScale = 4;
    run(8);  // 8 frames * 1/60 * 4 = 0.533 s scaled
    EXPECT_EQ(t->pings, 2);
}

TEST_F(TimeTest, RepeatingCallsAndCancel) {
    t->invokeRepeating("ping", 0.1f, 0.1f);
    run(60);
    // Calls fall due at 0.1, 0.2 and so on up to 1.0 s, which makes ten.
    EXPECT_EQ(t->pings, 10);
    // Cancelling another name leaves ping scheduled; the form without a name clears it.
    t->cancelInvoke("other");
    EXPECT_TRUE(t->isInvoking());
    t->cancelInvoke();
    EXPECT_FALSE(t->isInvoking());
    run(60);
    EXPECT_EQ(t->pings, 10);
}

TEST_F(TimeTest, RealTimeWaitsRunWhilePaused) {
    int real = 0, scaled = 0;
    world.time().timeScale = 0;
    t->wait(0.25f, [&] { ++real; }, TimeKind::Real);
    t->wait(0.25f, [&] { ++scaled; }, TimeKind::Scaled);
    t->cancelInvoke();  // waits are not invokes
    // 20 frames are 0.333 s of real time, past the 0.25 s wait, while scaled time stands still.
    run(20);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(scaled, 0);
}

TEST_F(TimeTest, CallsOfADestroyedComponentNeverRun) {
    int ran = 0;
    t->invoke("x", 0.1f, [&] { ++ran; });
    t->wait(0.1f, [&] { ++ran; });
    // Both kinds of call are still pending here, and the 0.5 s run below goes well past their due
    // time.
    world.destroy(&t->gameObject());
    run(30);
    EXPECT_EQ(ran, 0);
}

TEST_F(TimeTest, UnknownMethodNameIsReportedNotFatal) {
    t->invoke("noSuchMethod", 0.0f);
    run(2);
    SUCCEED();
}

TEST_F(TimeTest, SameDueTimeRunsInSchedulingOrder) {
    std::string order;
    t->invoke("a", 0.1f, [&] { order += 'a'; });
    t->invoke("b", 0.1f, [&] { order += 'b'; });
    // Scheduled last but due first, so due time comes before scheduling order; "a" and "b" tie at
    // 0.1 s and keep theirs.
    t->invoke("c", 0.05f, [&] { order += 'c'; });
    run(10);
    EXPECT_EQ(order, "cab");
}
