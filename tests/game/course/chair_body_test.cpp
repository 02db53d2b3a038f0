// The chair body on real physics, headless: the all-feet save-point test,
// activations against the allowance, the start and goal pads, the return
// after a fall, the next level, and the camera follow point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "game/arena/Legs1.h"
#include "game/chair/MobileUIContorller.h"
#include "game/content/PhysicsLayers.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/content/levels/LevelBuilder.h"
#include "game/content/levels/LevelTable.h"
#include "game/course/ChairData.h"
#include "game/course/LevelControl.h"
#include "game/course/SavePoints.h"
#include "game/menu/BGMControl.h"
#include "game/menu/PlayerDataControl.h"
#include "engine/core/application.h"
#include "support/temp_dir.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"

using tetrapod::ChairData;
using tetrapod::LevelControl;
using tetrapod::SavePoints;
using tp::Vec3;

namespace {
// The step handed to runFrame: sixty frames make one second of game time, so frames(30) is half a
// second.
constexpr float kFrame = 1.0f / 60.0f;
// The two colours differ in red, green and blue, so comparing a renderer's colour with them tells
// which material a save point shows.
const tp::Color kLit{1, 0.2f, 0.2f, 1};
const tp::Color kUnlit{0.4f, 0.4f, 0.4f, 1};

// gtest builds a new fixture, and with it a new world, for each test. SetUp makes the controller
// and the sounds; a test then lays a floor, spawns a chair and steps frames before it looks at the
// feet, because a chair needs a few frames on the ground before its contacts mean anything.
struct ChairBody : ::testing::Test {
    tp::World world;
    LevelControl* lc = nullptr;
    int noticesShown = 0;
    tp::GameObject* chair = nullptr;
    ChairData* body = nullptr;

    void SetUp() override {
        tp::Log::setPrintToStderr(false);
        tetrapod::PhysicsLayers::install(world).setGravity({0, -9.81f, 0});
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The directory is named after the running test, so data written by one test is not read
        // by the next.
        tp::Application::setDataPath(tp::testing::freshTempDir(std::string("chair-body-") + info->name()));
        // Both of these are statics that outlive the world, so they are set back by hand for every
        // test.
        tetrapod::PlayerDataControl::playerdata = tetrapod::PlayerData{};
        tetrapod::PlayerDataControl::selectedlevel = 0;
        // The course's controller over twelve empty levels, counting its
        // used-up notices.
        tp::GameObject* ctl = world.createObject("LevelControl");
        // The object is inactive while Levels and nomoresavept are filled in, so whatever the
        // controller does on becoming active finds them complete.
        ctl->setActive(false);
        lc = ctl->addComponent<LevelControl>();
        for (int i = 0; i < LevelControl::kMaxLevels; ++i)
            lc->Levels.push_back(world.createObject("Level" + std::to_string(i)));
        // A plain object takes the place of a real notice, and the count is what the tests read.
        // The lambda keeps the fixture's address, which holds as long as the world does, since the
        // world is a member too.
        lc->nomoresavept = [this](tp::World& w, tp::GameObject* parent) {
            ++noticesShown;
            return w.createObject("Notice", parent);
        };
        ctl->setActive(true);
        // The effect player, with clips that outlast a test (it runs under
        // 6 s of game time), so every effect played stays listed.
        auto* music = world.createObject("Music")->addComponent<tetrapod::BGMControl>();
        // One channel at 44100 Hz: 264600 samples make 6 s, and the same buffer serves every
        // effect name.
        const std::vector<float> samples(44100 * 6, 0.1f);
        for (const std::string& n : tetrapod::BGMControl::effectNames())
            music->sounds.push_back(tp::AudioClip::fromSamples(n, samples, 1, 44100));
    }
    // The effects played so far, in order.
    static std::vector<std::string> played() {
        std::vector<std::string> out;
        // Reads the effect names back from the player slots, so the order relies on slots being
        // filled one after another and kept. Slots without a player or a clip are skipped, which
        // leaves the result empty when nothing has sounded.
        const tp::OneShotPlayers& players = tetrapod::BGMControl::Instance->audioSources;
        for (size_t i = 0; i < players.size(); ++i)
            if (players[i] && players[i]->clip) out.push_back(players[i]->clip->name());
        return out;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(kFrame);
    }
    // A level starts with two activations: savepointleft of 1 reads as one used, and 0 as both
    // used.
    int used() const { return 2 - lc->savepointleft; }
    static int count(const std::vector<std::string>& v, const char* name) {
        return int(std::count(v.begin(), v.end(), name));
    }
    // A flat floor of `half` metres each way around the origin.
    void floor(float half = 50) {
        tp::GameObject* g = world.createObject("Floor");
        g->setLayer(tetrapod::PhysicsLayers::Ground);
        // The box is 1 m thick, so a centre at -0.5 puts its top at height 0, the level the foot
        // and pad checks count from.
        g->transform().setPosition({0, -0.5f, 0});
        auto* box = g->addComponent<tp::BoxCollider>();
        box->setSize({2 * half, 1, 2 * half});
        box->setFriction(0.8f);
    }
    void spawn(Vec3 at = {}) {
        chair = tetrapod::spawnChair(world, 0, at);
        // Overwrites chair and body, so a test that spawns twice has to keep the first body
        // itself. The body sits on the seat, which the tests reach through body->gameObject().
        body = ChairData::attach(*chair);
        ASSERT_NE(body, nullptr);
        ASSERT_EQ(body->foot.size(), 4u);
    }
    // World position of one foot; a foot that stands on the floor has a y close to 0. The index is
    // not checked here, which is why spawn asserts that there are four feet.
    Vec3 footAt(size_t i) const { return body->foot[i]->transform().position(); }
    // A save point object at `at`; pieces of it go under the feet it is given.
    SavePoints* savePoint(const char* name, Vec3 at, bool startOrEnd = false, bool goal = false) {
        tp::GameObject* obj = world.createObject(name);
        obj->transform().setPosition(at);
        auto* sp = obj->addComponent<SavePoints>();
        sp->isstartorend = startOrEnd;
        sp->isgoal = goal;
        // Faces +x while an unturned chair faces +z, so a direction copied from the save point can
        // be told from the default one.
        sp->facing = {1, 0, 0};
        // One material in each list is enough for the single renderer, and the renderer below
        // starts with the unlit colour, as an unused save point shows.
        sp->materialsON = {tp::Material{}};
        sp->materialsON[0].color = kLit;
        sp->materialsOFF = {tp::Material{}};
        sp->materialsOFF[0].color = kUnlit;
        obj->addComponent<tp::MeshRenderer>(tp::Primitive::Box, kUnlit);
        return sp;
    }
    // A thin pad of `sp` flush with the floor, centred under world point `xz`.
    void pad(SavePoints* sp, Vec3 xz, float size = 0.3f) {
        // The collider and the layer sit on this child while the SavePoints component sits on its
        // parent, so several separate pads can belong to one save point.
        tp::GameObject* piece = world.createObject("Pad", &sp->gameObject());
        piece->setLayer(tetrapod::PhysicsLayers::SavePoint);
        // With a height of 0.02 and a centre at -0.01 the pad spans -0.02 to 0: its top is level
        // with the floor and does not lift the foot above it.
        piece->transform().setPosition({xz.x, -0.01f, xz.z});
        piece->addComponent<tp::BoxCollider>()->setSize({size, 0.02f, size});
    }
    // A save point that is one wide pad flush with the floor, for a chair to
    // be put on.
    SavePoints* wideSavePoint(const char* name, Vec3 at, bool startOrEnd = false, bool goal = false) {
        SavePoints* sp = savePoint(name, at, startOrEnd, goal);
        sp->gameObject().setLayer(tetrapod::PhysicsLayers::SavePoint);
        auto* box = sp->gameObject().addComponent<tp::BoxCollider>();
        // Reaches 0.8 m to every side, enough for all four feet of a chair put on its centre. Save
        // points placed 4 m apart therefore keep 2.4 m of bare floor between them.
        box->setSize({1.6f, 0.02f, 1.6f});
        box->setCenter({0, -0.01f, 0});
        return sp;
    }
    // Puts the chair on `sp` the way a return does, and lets it settle.
    void standOn(SavePoints* sp) {
        // Writes the stored position directly, without an activation, so the allowance and
        // lastsavepoint stay as they were. The half second of frames lets the feet land, after
        // which currentsavepoint refers to the save point underfoot.
        body->savePos = sp->transform().position();
        body->MovetoSavePoint();
        frames(30);
    }
    static tp::Color shown(SavePoints* sp) {
        // Reads the colour being drawn, so a test can see that the look follows iscurrentsavepoint
        // or isOn and not just that the flag changed.
        return sp->gameObject().getComponent<tp::MeshRenderer>()->material().color;
    }
};

// An activation needs all four feet on one and the same save point. Both cases come close to that,
// and both must leave flags, allowance, notices and sounds untouched.
TEST_F(ChairBody, FeetSplitOverPadsActivateNothing) {
    floor();
    spawn();
    frames(5);
    std::vector<Vec3> feet;
    // The feet are measured after the chair has settled, so the small pads land exactly where they
    // stand.
    for (size_t i = 0; i < 4; ++i) feet.push_back(footAt(i));

    struct Case {
        const char* what;
        std::vector<int> padOf;  // save point index under each foot, -1 for bare floor
    } cases[] = {
        {"three feet on one, one on the floor", {0, 0, 0, -1}},
        {"two feet on each of two", {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavePoints* sps[2] = {savePoint("A", {0, 0, 0}), savePoint("B", {0, 0, 0})};
        // For {0, 0, 1, 1}, pads of A go under feet 0 and 1 and pads of B under feet 2 and 3:
        // every foot is on some save point, yet neither holds all four.
        for (size_t i = 0; i < 4; ++i)
            if (c.padOf[i] >= 0) pad(sps[c.padOf[i]], feet[i]);
        frames(2);
        EXPECT_FALSE(body->checkPos());
        EXPECT_FALSE(body->savebutton);
        // Called although no button is offered, to show that setsavepoint itself refuses and does
        // not rely on the button being hidden.
        body->setsavepoint();
        EXPECT_FALSE(sps[0]->iscurrentsavepoint);
        EXPECT_FALSE(sps[1]->iscurrentsavepoint);
        EXPECT_EQ(used(), 0);
        EXPECT_EQ(noticesShown, 0);
        EXPECT_TRUE(played().empty()) << "without a sound";
        // The pads have to be gone, with a frame run after it, before the next case; left in place
        // they would add to its pads under the same feet.
        for (SavePoints* sp : sps) world.destroy(&sp->gameObject());
        frames(1);
    }
}

// Walks through three save points with an allowance of two: A and B are activated, C is refused.
// Asking for A a second time costs nothing.
TEST_F(ChairBody, ActivationsUseTheAllowanceOnce) {
    floor();
    SavePoints* a = wideSavePoint("A", {0, 0, 0});
    SavePoints* b = wideSavePoint("B", {4, 0, 0});
    SavePoints* c = wideSavePoint("C", {8, 0, 0});
    // The on-screen save button follows the body's offer every frame.
    auto* mobile = world.createObject("Mobile")->addComponent<tetrapod::MobileUIContorller>();
    tp::GameObject* saveButton = world.createObject("SaveButton");
    // Hidden beforehand, so finding it active later shows that MobileUIContorller turned it on.
    saveButton->hide();
    mobile->saveButton = saveButton;
    spawn();
    frames(5);
    ASSERT_TRUE(body->checkPos());
    EXPECT_EQ(body->currentsavepoint.get(), a);
    EXPECT_TRUE(body->savebutton);
    EXPECT_TRUE(saveButton->activeSelf());

    body->setsavepoint();
    EXPECT_TRUE(a->iscurrentsavepoint);
    EXPECT_EQ(played(), (std::vector<std::string>{"good thing"}));
    EXPECT_EQ(shown(a), kLit);
    EXPECT_EQ(used(), 1);
    // The save point lies at height 0, so the 0.15 is a lift the activation adds to the stored
    // position; a return then drops the chair a little instead of starting it in the floor.
    EXPECT_NEAR(body->savePos.y, 0.15f, 1e-5f);
    EXPECT_EQ(body->saveForward, (Vec3{1, 0, 0}));
    // The offer is worked out during a frame, so one has to run before the button can be seen to
    // go.
    frames(1);
    EXPECT_FALSE(body->savebutton) << "the activated save point offers no button";
    EXPECT_FALSE(saveButton->activeSelf());

    body->setsavepoint();  // the same one again
    EXPECT_EQ(used(), 1);
    EXPECT_EQ(played().size(), 1u);

    standOn(b);
    ASSERT_EQ(body->currentsavepoint.get(), b);
    body->setsavepoint();
    EXPECT_TRUE(b->iscurrentsavepoint);
    // At most one save point is current: activating B also takes the flag and the lit colour from
    // A.
    EXPECT_FALSE(a->iscurrentsavepoint);
    EXPECT_EQ(shown(a), kUnlit);
    EXPECT_EQ(used(), 2);
    EXPECT_EQ(body->lastsavepoint.get(), b);

    standOn(c);  // allowance spent
    // currentsavepoint names what the chair stands on and changes even when the allowance is
    // spent; lastsavepoint names the last one activated and stays at B.
    ASSERT_EQ(body->currentsavepoint.get(), c);
    body->setsavepoint();
    EXPECT_EQ(played().back(), "bad thing");
    EXPECT_EQ(noticesShown, 1);
    EXPECT_EQ(used(), 2);
    EXPECT_EQ(lc->savepointleft, 0);
    EXPECT_FALSE(c->iscurrentsavepoint);
    EXPECT_TRUE(b->iscurrentsavepoint) << "the previous save point stays lit";
    EXPECT_EQ(body->lastsavepoint.get(), b);
}

// Neither way in, through the chair body or through the save point itself, may activate a pad
// marked isstartorend.
TEST_F(ChairBody, StartPadIsNeverActivated) {
    floor();
    SavePoints* start = wideSavePoint("Start", {0, 0, 0}, true);
    spawn();
    frames(5);
    // All four feet are found on the pad, so the refusal that follows comes from its start mark
    // and not from a missing foot.
    ASSERT_TRUE(body->checkPos());
    EXPECT_FALSE(body->savebutton);
    body->setsavepoint();
    start->setsavepoint();
    EXPECT_FALSE(start->iscurrentsavepoint);
    EXPECT_EQ(shown(start), kUnlit);
    EXPECT_EQ(used(), 0);
    // The pad is at the origin too, but an activation would have stored a height of 0.15, so an
    // exact zero shows that nothing was written.
    EXPECT_EQ(body->savePos, (Vec3{}));
}

TEST_F(ChairBody, FallBelowTheLevelReturnsToTheSavePointAtRest) {
    // This floor ends at x = 1.5, so a chair spawned at x = 6 has nothing below it.
    floor(1.5f);
    spawn({6, 0, 0});  // beside the floor: it falls
    body->savePos = {0, 0, 0};
    body->saveForward = {1, 0, 0};
    tp::GameObject* seat = &body->gameObject();
    tetrapod::Legs1* seatLeg = seat->getComponent<tetrapod::Legs1>();
    // Two seconds of free fall would cover about 19.6 m (half of 9.81 times 2 squared), so a seat
    // above -1 must have been brought back.
    frames(120);
    ASSERT_GT(seat->transform().position().y, -1) << "returned when it fell";
    // Exactly one sound means exactly one return: the chair did not drop through again after it
    // was put back.
    EXPECT_EQ(played(), (std::vector<std::string>{"high"}));
    frames(60);
    const Vec3 p = seat->transform().position();
    EXPECT_NEAR(p.x, 0, 0.15f);
    EXPECT_NEAR(p.z, 0, 0.15f);
    // The seat's resting height is compared with the one its own Legs1 recorded, so no height of a
    // particular chair is written into the test.
    EXPECT_NEAR(p.y, seatLeg->originLocalPos.y, 0.1f);
    // A forward x above 0.95 allows a turn of about 18 degrees from +x.
    EXPECT_GT(seat->transform().forward().x, 0.95f) << "faces the stored way";
    EXPECT_LT(seat->getComponent<tp::RigidBody>()->velocity().length(), 0.2f);
    for (size_t i = 0; i < 4; ++i) {
        const Vec3 f = footAt(i);
        EXPECT_LT(std::fabs(f.y), 0.05f) << "foot " << i << " stands on the floor";
        EXPECT_LT(std::hypot(f.x, f.z), 1.0f) << "foot " << i << " came along";
    }
}

// Moves the chair before any physics step has run, when seat and legs have just been created. The
// legs must travel with the seat.
TEST_F(ChairBody, ReturnAskedBeforeTheFirstFrameKeepsTheChairWhole) {
    floor();
    spawn();
    // Differs from the spawn point on both axes, so a chair that stayed at the origin fails both
    // position checks.
    body->savePos = {3, 0, 1};
    body->MovetoSavePoint();  // as a level set up right after spawning does
    frames(60);
    const Vec3 p = body->transform().position();
    EXPECT_NEAR(p.x, 3, 0.15f);
    EXPECT_NEAR(p.z, 1, 0.15f);
    for (size_t i = 0; i < 4; ++i) {
        const Vec3 f = footAt(i);
        EXPECT_LT(std::fabs(f.y), 0.05f) << "foot " << i;
        // Measured from the target: a foot left behind at the spawn point would be about 3.2 m
        // away and fail the 1 m limit.
        EXPECT_LT(std::hypot(f.x - 3, f.z - 1), 1.0f) << "foot " << i;
    }
}

TEST_F(ChairBody, ABackwardsBuiltChairIsPutBackFacingTheSameWay) {
    floor();
    const bool opposite[] = {false, true};
    std::vector<ChairData*> bodies;
    for (bool opp : opposite) {
        // Both chairs share one world, 4 m apart so that they cannot touch. spawn overwrites body,
        // which is why the two are collected in bodies.
        spawn({opp ? 4.0f : 0.0f, 0, 0});
        body->opposite = opp;
        // What an activation on a save point facing +x stores.
        body->saveForward = opp ? Vec3{-1, 0, 0} : Vec3{1, 0, 0};
        body->savePos = {opp ? 4.0f : 0.0f, 0, 3};
        body->MovetoSavePoint();
        bodies.push_back(body);
    }
    frames(60);
    for (ChairData* b : bodies) {
        SCOPED_TRACE(b->opposite);
        // The stored direction is reversed for a chair with opposite set: -x stored with opposite
        // and +x stored without it must both end facing +x.
        EXPECT_GT(b->transform().forward().x, 0.95f);
        EXPECT_NEAR(b->transform().position().z, 3, 0.15f);
    }
}

// Standing on the goal finishes the level without any call from the test. From then on
// setsavepoint means "go on": it starts the next level in place of activating anything.
TEST_F(ChairBody, GoalPadFinishesAndTheNextActionStartsTheNextLevel) {
    floor();
    SavePoints* goal = wideSavePoint("Goal", {0, 0, 0}, true, true);
    spawn();
    frames(10);
    EXPECT_TRUE(lc->ended) << "a leg touching the goal reports the finish";
    EXPECT_EQ(body->lastsavepoint.get(), goal);
    EXPECT_NEAR(body->savePos.y, 0.15f, 1e-5f);
    // Asks for the finish once more while the level is already ended; the "end" sound must not be
    // played again.
    body->checkifFinish();
    EXPECT_EQ(count(played(), "end"), 1) << "once per level";

    // A direction other than the default, so that the reset to forward by the new level can be
    // seen.
    body->saveForward = {1, 0, 0};
    body->setsavepoint();
    EXPECT_EQ(lc->level, 1);
    EXPECT_FALSE(lc->ended);
    EXPECT_EQ(body->savePos, (Vec3{}));
    EXPECT_EQ(body->saveForward, Vec3::forward());
    EXPECT_FALSE(body->lastsavepoint);

    lc->setnewLevel(11);  // the last level starts again
    // Finish and spent allowance are set by hand. Level 11 is the last of the twelve, so the
    // number stays while the end flag is cleared and the allowance goes back to 2.
    lc->ended = true;
    lc->savepointleft = 0;
    body->setsavepoint();
    EXPECT_EQ(lc->level, 11);
    EXPECT_FALSE(lc->ended);
    EXPECT_EQ(lc->savepointleft, 2);
}

// Runs the same drop three times: on level 0, on level 2, and on level 2 with the target's checkid
// taken away. The target must react in the second case alone.
TEST_F(ChairBody, StoneTargetsOnLevelTwoReportWhileAStoneLiesInThem) {
    floor();
    SavePoints* target = savePoint("Target", {0, 0, 0});
    // The checkid is also the index of the target's entry in level3flags.
    target->checkid = 1;
    target->gameObject().setLayer(tetrapod::PhysicsLayers::SavePoint);
    auto* zone = target->gameObject().addComponent<tp::BoxCollider>();
    zone->setSize({1, 0.6f, 1});
    zone->setCenter({0, 0.3f, 0});
    // As a trigger the zone lets the stone fall through. It spans heights 0 to 0.6, and a stone of
    // radius 0.2 dropped from 0.4 is inside it from the start and still inside when it lies on the
    // floor.
    zone->setTrigger(true);
    auto dropStone = [&] {
        tp::GameObject* stone = world.createObject("Stone");
        stone->setTag("Stone");
        stone->setLayer(tetrapod::PhysicsLayers::Stone);
        stone->transform().setPosition({0, 0.4f, 0});
        stone->addComponent<tp::RigidBody>()->setMass(2);
        stone->addComponent<tp::SphereCollider>()->setRadius(0.2f);
        return stone;
    };

    tp::GameObject* stone = dropStone();
    frames(30);
    EXPECT_FALSE(lc->level3flags[1]) << "only level 2 has stone targets";
    EXPECT_FALSE(target->isOn);
    world.destroy(stone);
    frames(1);

    lc->setnewLevel(2);
    stone = dropStone();
    frames(30);
    EXPECT_TRUE(lc->level3flags[1]) << "reported in the last step";
    // The stone lies there for half a second but the sound comes once, so it belongs to the
    // arrival and not to every step in which the stone is reported.
    EXPECT_EQ(count(played(), "good thing"), 1) << "when the stone arrived";
    EXPECT_TRUE(target->isOn);
    EXPECT_EQ(shown(target), kLit);

    world.destroy(stone);
    frames(5);
    // Nothing announces that the stone was destroyed; the target goes out because no stone is
    // reported in it any more.
    EXPECT_FALSE(target->isOn);
    EXPECT_EQ(shown(target), kUnlit);

    // A plain save point (no stone target) on level 2 leaves a stone alone.
    target->checkid = -1;
    stone = dropStone();
    frames(30);
    EXPECT_FALSE(target->isOn);
    EXPECT_EQ(shown(target), kUnlit) << "a stone rolling through lights no save point";
    EXPECT_EQ(count(played(), "good thing"), 1);
    // The earlier stone had set entry 1, so finding all four false also shows that the flags are
    // cleared once reports stop.
    EXPECT_EQ(lc->level3flags, (std::array<bool, 4>{}));
}

// Checks that buildLevel turns the row's plain data into save points and a goal that the chair
// body accepts, without the hand-made pads of the other tests.
TEST_F(ChairBody, LevelRowSavePointAndGoalVolumeServeTheChair) {
    using namespace tetrapod;
    LevelRow row{
        .name = "Trial",
        .pieces = {{.name = "Ground", .kind = PieceKind::Plane, .size = {20, 1, 20}}},
        .savePoints = {{.position = {0, 0.1f, 0}, .radius = 0.6f}},
        .goal = GoalPad{.position = {4, 0, 0}},
    };
    buildLevel(world, row);
    spawn();
    frames(5);
    // buildLevel names a row's save points by their index and puts them at the top of the world,
    // where findRoot finds them.
    SavePoints* sp = world.findRoot("SavePoint0")->getComponent<SavePoints>();
    ASSERT_NE(sp, nullptr);
    EXPECT_TRUE(body->savebutton);
    body->setsavepoint();
    EXPECT_TRUE(sp->iscurrentsavepoint);
    EXPECT_EQ(used(), 1);

    body->saveForward = {1, 0, 0};
    body->savePos = {4, 0, 0};  // onto the goal, as a walk there would end
    body->MovetoSavePoint();
    // Touching the goal is enough; no activation is asked for.
    frames(10);
    EXPECT_TRUE(lc->ended);
    EXPECT_EQ(body->lastsavepoint.get(), world.findRoot("Goal")->getComponent<SavePoints>());
}

// The follow point alone: a seat object carrying a chair body without legs.
struct FollowPoint : ::testing::Test {
    tp::World world;
    tp::GameObject* seat = nullptr;
    tp::GameObject* follow = nullptr;
    ChairData* body = nullptr;

    void SetUp() override {
        // Instance is static and may still refer to another test's controller; here the chair body
        // has to work without one.
        LevelControl::Instance.reset();
        seat = world.createObject("Seat");
        follow = world.createObject("CamFollow");
        body = seat->addComponent<ChairData>();
        body->camFollow = follow;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(kFrame);
    }
};

TEST_F(FollowPoint, HeightSnapsToStepsWithADeadBand) {
    struct Case {
        // From a target of 0 the height moves in steps of 0.2 until the seat is close enough: for
        // a seat at 0.5 it goes 0.2, 0.4 and stops with 0.1 left, while 0.16 is far enough from 0
        // to take one step.
        float seatY, target;
    } cases[] = {{0.1f, 0}, {0.16f, 0.2f}, {0.5f, 0.4f}, {1.0f, 1.0f}, {-0.7f, -0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seatY);
        // The result depends on where the target starts: coming down from 1.0, a seat at 0.5 could
        // already settle at 0.6. Each case therefore begins from 0 again.
        body->currentPos = {};
        body->targethigh = 0;
        follow->transform().setPosition({});
        seat->transform().setPosition({2, c.seatY, 3});
        std::vector<float> seen;
        // Thirty seconds, long enough for the smoothed follow point to arrive. Only changes of the
        // target are noted, so seen holds the steps passed on the way.
        for (int i = 0; i < 60 * 30; ++i) {
            frames(1);
            if (seen.empty() || seen.back() != body->targethigh) seen.push_back(body->targethigh);
        }
        EXPECT_NEAR(body->targethigh, c.target, 1e-5f);
        // Multiples of 0.2 become whole numbers when multiplied by 5, as 0.6 becomes 3, so the
        // distance to the nearest whole number shows a height between steps.
        for (float h : seen) EXPECT_NEAR(h * 5, std::round(h * 5), 1e-4f) << h << " is on a 0.2 m step";
        const Vec3 p = follow->transform().position();
        EXPECT_NEAR(p.y, c.target - 0.4f, 0.01f) << "settles 0.4 below the step";
        EXPECT_NEAR(p.x, 2, 1e-3f);
        EXPECT_NEAR(p.z, 3, 1e-3f);
    }
}

TEST_F(FollowPoint, HeadingTurnsAtMostFortyFiveDegreesASecond) {
    // The seat faces back from the start: the follow point, facing forward,
    // is half a turn from its target.
    seat->transform().setRotation(tp::Quat::axisAngle(Vec3::up(), 180));
    frames(1);
    ASSERT_TRUE(body->lockcam) << "a chair starts with the camera locked";
    body->LockCam();
    ASSERT_FALSE(body->lockcam);
    tp::Quat last = follow->transform().rotation();
    const tp::Quat start = last;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        const tp::Quat now = follow->transform().rotation();
        // 45 degrees a second at sixty frames a second is 0.75 degrees a frame.
        EXPECT_NEAR(tp::Quat::angle(last, now), 45 * kFrame, 0.02f);
        last = now;
    }
    EXPECT_NEAR(tp::Quat::angle(start, last), 45, 0.5f);
    // Half a turn takes four seconds at this rate; with the second already run, five have passed,
    // so the turn is complete.
    frames(60 * 4);
    EXPECT_LT(follow->transform().forward().z, -0.999f) << "looks the way the seat faces";

    body->LockCam();
    ASSERT_TRUE(body->lockcam);
    // Turns the seat away again, so an unlocked camera would start to follow; exact equality after
    // two seconds shows that the heading is not touched at all.
    seat->transform().setRotation(tp::Quat::identity());
    const tp::Quat held = follow->transform().rotation();
    frames(120);
    EXPECT_EQ(follow->transform().rotation(), held) << "a locked camera keeps its heading";
}

}  // namespace
