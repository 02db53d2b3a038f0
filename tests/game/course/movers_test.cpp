// The course's moving obstacles through the level builder and real physics,
// headless at 60 frames a second: cycle timings, pauses on scaled time, a
// paused game (time scale 0) freezing them, and the rows the builder refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/configurable_joint.h"
#include "game/content/levels/LevelBuilder.h"
#include "game/content/levels/LevelTable.h"
#include "game/course/MovingObject.h"
#include "game/course/movingobject2.h"
#include "game/course/rotateobject.h"

using namespace tetrapod;
using tp::Vec3;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

LevelPiece moverBox(const char* name, Vec3 at, float mass, PieceMover m) {
    LevelPiece p;
    p.name = name;
    p.position = at;
    p.size = {2, 0.3f, 2};
    p.mass = mass;
    p.mover = m;
    return p;
}

struct Movers : ::testing::Test {
    tp::World world;
    void SetUp() override { tp::Log::setPrintToStderr(false); }

    void build(std::vector<LevelPiece> pieces) {
        LevelRow row;
        row.name = "Movers";
        row.pieces = std::move(pieces);
        buildLevel(world, row);
    }
    tp::GameObject& obj(const char* name) {
        tp::GameObject* o = world.find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    double now() const { return world.time().time; }
    void runFor(double seconds) {
        for (int i = 0, n = int(std::lround(seconds / kFrame)); i < n; ++i) world.runFrame(kFrame);
    }
};

// maxdis 3, speed 2, stoptime 1: about 1.5 s out, 1 s standing, back, snapped
// to the start, 1 s standing, and out again.
TEST_F(Movers, PushedPlatformTravelsStandsReturnsSnapsAndRepeats) {
    build({moverBox("Lift", {0, 1, 0}, 50, {.kind = MoverKind::Push, .direction = {0, 0, 1}, .speed = 2,
                                            .distance = 3, .stoptime = 1})});
    auto* mo = obj("Lift").getComponent<MovingObject>();
    ASSERT_NE(mo, nullptr);
    struct Turn { double at; Vec3 pos; bool stop; };
    std::vector<Turn> turns;
    bool was = false;
    float widest = 0;
    while (now() < 7.2) {
        world.runFrame(kFrame);
        const Vec3 p = obj("Lift").transform().position();
        widest = std::max({widest, std::abs(p.x), std::abs(p.y - 1)});
        if (mo->stop != was) turns.push_back({now(), p, mo->stop});
        was = mo->stop;
    }
    ASSERT_GE(turns.size(), 5u);
    EXPECT_TRUE(turns[0].stop);
    EXPECT_NEAR(turns[0].at, 1.5, 0.05);
    EXPECT_NEAR(turns[0].pos.z, 3.0, 0.1);
    EXPECT_NEAR(turns[1].at - turns[0].at, 1.0, 0.04);  // standing
    EXPECT_NEAR(turns[1].pos.z, turns[0].pos.z, 0.1);
    EXPECT_NEAR(turns[2].at - turns[1].at, 1.5, 0.06);  // back at 2 m/s
    EXPECT_EQ(turns[2].pos.z, 0.0f);                    // exactly at the start
    EXPECT_NEAR(turns[3].at - turns[2].at, 1.0, 0.04);
    EXPECT_NEAR(turns[4].at - turns[3].at, 1.5, 0.06);  // and out again
    EXPECT_LT(widest, 0.02f) << "the joint keeps it on its line, weightless";
}

// time 2, stoptime 0: out in 2 s, back in 2 s, no stops; `reset` marks the turn
// for one physics step.
TEST_F(Movers, SlidingPlatformSweepsOutAndBackWithoutStopping) {
    build({moverBox("Slider", {1, 0, 0}, 0, {.kind = MoverKind::Slide, .direction = {4, 0, 0}, .time = 2})});
    auto* mo = obj("Slider").getComponent<movingobject2>();
    ASSERT_NE(mo, nullptr);
    struct At { double t; float x; };
    const std::vector<At> table{{0.5, 2}, {1.0, 3}, {2.5, 4}, {3.0, 3}, {4.0, 1}, {5.0, 3}};
    int resets = 0;
    size_t next = 0;
    while (next < table.size()) {
        world.runFrame(kFrame);
        EXPECT_TRUE(mo->stage == 0 || mo->stage == 2) << "never pauses";
        if (mo->reset) ++resets;
        if (std::abs(now() - table[next].t) < kFrame / 2) {
            // Each turn clamps at the end and drops the rest of its frame.
            EXPECT_NEAR(obj("Slider").transform().position().x, table[next].x, 0.1) << "at " << table[next].t;
            ++next;
        }
    }
    EXPECT_GE(resets, 1);
    EXPECT_LE(resets, 2) << "raised once, cleared by the next physics step";
}

TEST_F(Movers, SlidingPlatformStandsAtBothEndsWithAPause) {
    build({moverBox("Slider", {0, 0, 0}, 0,
                    {.kind = MoverKind::Slide, .direction = {0, 2, 0}, .time = 1, .stoptime = 1})});
    auto* mo = obj("Slider").getComponent<movingobject2>();
    runFor(1.5);
    EXPECT_EQ(mo->stage, 1);
    EXPECT_FLOAT_EQ(obj("Slider").transform().position().y, 2);
    runFor(1.0);
    EXPECT_EQ(mo->stage, 2);
    runFor(1.0);
    EXPECT_EQ(mo->stage, 3);
    EXPECT_FLOAT_EQ(obj("Slider").transform().position().y, 0);
    runFor(1.0);
    EXPECT_EQ(mo->stage, 0);
}

// The joint turns the part and, during the pause at the far end, lifts it by 0.2.
TEST_F(Movers, RotatingPartTurnsOnItsJointAndLiftsWhileWaitingAtTheFarEnd) {
    build({moverBox("Turner", {0, 2, 0}, 40,
                    {.kind = MoverKind::Turn, .direction = {0, 90, 0}, .time = 1, .stoptime = 1})});
    auto* ro = obj("Turner").getComponent<rotateobject>();
    ASSERT_NE(ro, nullptr);
    tp::ConfigurableJoint* j = ro->controlobject.get();
    ASSERT_NE(j, nullptr);
    runFor(0.5);
    EXPECT_EQ(ro->stage, 0);
    EXPECT_EQ(j->targetPosition, Vec3::zero());
    runFor(1.0);  // 0.5 s into the far pause
    EXPECT_EQ(ro->stage, 1);
    EXPECT_EQ(j->targetPosition, (Vec3{0, 0.2f, 0}));
    const tp::Transform& t = obj("Turner").transform();
    EXPECT_NEAR(t.position().y, 2.2, 0.03);
    EXPECT_NEAR((t.rotation() * Vec3{1, 0, 0}).z, -1, 0.05) << "turned 90 degrees about up";
    runFor(1.75);  // back, then 0.25 s into the pause at the start
    EXPECT_EQ(ro->stage, 3);
    EXPECT_EQ(j->targetPosition, Vec3::zero());
    runFor(0.5);
    EXPECT_NEAR(t.position().y, 2.0, 0.03);
    EXPECT_NEAR((t.rotation() * Vec3{1, 0, 0}).x, 1, 0.01);
}

// Time scale 0 (the in-level menu) holds every mover where it is, pauses
// included, and they carry on from there.
TEST_F(Movers, PausedGameFreezesEveryMoverAndItsPause) {
    build({moverBox("Lift", {0, 1, 0}, 50, {.kind = MoverKind::Push, .direction = {1, 0, 0}, .speed = 2,
                                            .distance = 1, .stoptime = 1}),
           moverBox("Slider", {0, 0, 5}, 0, {.kind = MoverKind::Slide, .direction = {0, 0, 4}, .time = 2}),
           moverBox("Turner", {5, 2, 0}, 40, {.kind = MoverKind::Turn, .direction = {0, 90, 0}, .time = 2})});
    auto* lift = obj("Lift").getComponent<MovingObject>();
    runFor(0.75);  // the lift has turned and stands until about 1.5 s
    ASSERT_TRUE(lift->stop);
    auto pose = [&](const char* n) { return obj(n).transform().position(); };
    const Vec3 lift0 = pose("Lift"), slide0 = pose("Slider");
    const tp::Quat turn0 = obj("Turner").transform().rotation();
    tp::Time::setTimeScale(0);
    runFor(3);
    EXPECT_EQ(pose("Lift"), lift0);
    EXPECT_EQ(pose("Slider"), slide0);
    EXPECT_EQ(obj("Turner").transform().rotation().dot(turn0), turn0.dot(turn0));
    EXPECT_TRUE(lift->stop) << "the pause does not run on while paused";
    tp::Time::setTimeScale(1);
    runFor(0.6);
    EXPECT_TRUE(lift->stop);
    runFor(0.3);
    EXPECT_FALSE(lift->stop);
    EXPECT_GT(pose("Slider").z, slide0.z + 1);
}

// A load on the platforms: the slider carries a crate along, and a crate
// landing on the pushed platform neither stalls it nor knocks it off its line.
TEST_F(Movers, PlatformsCarryWhatRestsOnThem) {
    LevelPiece crateA, crateB;
    crateA.name = "CrateA";
    crateA.position = {0, 0.5f, 0};
    crateA.size = {0.5f, 0.5f, 0.5f};
    crateA.mass = 10;
    crateB = crateA;
    crateB.name = "CrateB";
    crateB.position = {10, 1.6f, 0};
    build({moverBox("Slider", {0, 0, 0}, 0, {.kind = MoverKind::Slide, .direction = {0, 0, 2}, .time = 2}),
           crateA,
           moverBox("Lift", {10, 1, 0}, 50, {.kind = MoverKind::Push, .direction = {0, 0, 1}, .speed = 1,
                                             .distance = 2, .stoptime = 1}),
           crateB});
    auto* lift = obj("Lift").getComponent<MovingObject>();
    double turned = -1;
    while (now() < 2.4) {
        world.runFrame(kFrame);
        if (lift->stop && turned < 0) turned = now();
    }
    EXPECT_NEAR(obj("CrateA").transform().position().z, obj("Slider").transform().position().z, 0.1);
    EXPECT_GT(obj("CrateA").transform().position().z, 1.5f) << "carried to the far end";
    EXPECT_NEAR(turned, 2.0, 0.1) << "the crate does not slow the lift";
    const Vec3 l = obj("Lift").transform().position();
    EXPECT_NEAR(l.y, 1, 0.03);
    EXPECT_NEAR(l.x, 10, 0.03);
    EXPECT_NEAR(obj("CrateB").transform().position().y, 1.4, 0.05) << "resting on the lift";
}

TEST_F(Movers, BuilderRefusesMoversItCannotBuild) {
    struct Bad { const char* why; LevelPiece piece; };
    LevelPiece ramp = moverBox("Ramp", {}, 0, {.kind = MoverKind::Slide, .direction = {1, 0, 0}, .time = 1});
    ramp.kind = PieceKind::Ramp;
    const std::vector<Bad> table{
        {"needs a mass", moverBox("P", {}, 0, {.kind = MoverKind::Push, .direction = {1, 0, 0}, .speed = 1, .distance = 1})},
        {"direction", moverBox("P", {}, 5, {.kind = MoverKind::Push, .speed = 1, .distance = 1})},
        {"takes no mass", moverBox("S", {}, 5, {.kind = MoverKind::Slide, .direction = {1, 0, 0}, .time = 1})},
        {"sweep time", moverBox("T", {}, 5, {.kind = MoverKind::Turn, .direction = {0, 90, 0}})},
        {"stoptime", moverBox("T", {}, 5, {.kind = MoverKind::Turn, .time = 1, .stoptime = -1})},
        {"only a box", ramp},
    };
    for (const Bad& b : table) {
        LevelRow row;
        row.name = "Bad";
        row.pieces = {b.piece};
        tp::World w;
        try {
            buildLevel(w, row);
            ADD_FAILURE() << b.why << ": built";
        } catch (const LevelError& e) {
            EXPECT_NE(std::string(e.what()).find(b.why), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(b.piece.name), std::string::npos) << e.what();
        }
        EXPECT_EQ(w.find(b.piece.name), nullptr) << "a bad row builds nothing";
    }
}

}  // namespace
