// The course's level flow through the real "Levels" scene on a headless
// world: the time text, the timer from the first move, the pre-start speed-up,
// the finish with its record and progress mark, the in-level menu's pause and
// greyed entry, chair changes, the loose-object reset and the --level option.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/console/console.h"
#include "engine/core/event_stream.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "game/chair/MC_Control.h"
#include "game/content/PhysicsLayers.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/content/course/CourseLook.h"
#include "game/content/course/CourseScene.h"
#include "game/content/levels/LevelTable.h"
#include "engine/render/render_settings.h"
#include "game/course/ChairData.h"
#include "game/course/LevelControl.h"
#include "game/course/Levels.h"
#include "game/content/publishing/AdFacadeTemplate.h"
#include "game/menu/PlayerDataControl.h"
#include "support/temp_dir.h"

using tetrapod::CourseScene;
using tetrapod::LevelControl;
using tetrapod::PlayerData;
using tetrapod::PlayerDataControl;

namespace {
// One step drives both the input clock and the world, so the two advance together.
constexpr float kFrame = 1.0f / 60.0f;

TEST(TimeToString, EveryPartRoundedDownMinutesUncapped) {
    // For 65.5 s, one whole minute leaves 5.5 s, giving 01:05.500. Rounding down matters at
    // 59.9999, which would otherwise show as a full minute. 6000 s is written as 100 minutes
    // because there is no hours part, and negative or NaN input reads as zero.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00.000"},        {0.25, "00:00.250"},      {5.25, "00:05.250"},
        {65.5, "01:05.500"},     {600, "10:00.000"},       {59.9999, "00:59.999"},
        {3599.9999, "59:59.999"}, {6000, "100:00.000"},    {0.0009, "00:00.000"},
        {-3, "00:00.000"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(LevelControl::timetoString(c.seconds), c.text) << c.seconds;
    // The controller's own float time keeps its rounding down too.
    EXPECT_EQ(LevelControl::timetoString(35.0f), "00:35.000");
}

// Builds the course scene straight into a World, without a Runtime, so SetUp and frames() do what
// the runtime would: install the UI, register and load the scene, and feed the input before each
// step.
struct Course : ::testing::Test {
    tp::World world;
    tp::Console console{world};
    LevelControl* lc = nullptr;
    // Running time for Input::update, which takes a point in time, whereas runFrame takes the
    // length of a step.
    double now = 0;

    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The path must be set before the preferences are reloaded and the player data is loaded,
        // as both are then read from the new directory.
        tp::Application::setDataPath(tp::testing::freshTempDir(std::string("course-") + info->name()));
        tp::Prefs::reload();
        tp::Log::setPrintToStderr(false);
        tp::Input::reset();
        // Player data is static: reset drops what another test left in memory, and ensureLoaded
        // then starts from this test's own directory.
        PlayerDataControl::reset();
        PlayerDataControl::ensureLoaded();
        // The UI system has to be in place before the scene is loaded, since the scene's menu and
        // texts rely on it.
        tp::UiSystem::install(world, &console);
        world.registerScene(CourseScene::kSceneName, [](tp::World& w) { CourseScene::build(w); });
        world.loadSceneNow(CourseScene::kSceneName);
        lc = LevelControl::Instance.get();
        ASSERT_NE(lc, nullptr);
        frames(2);  // start() spawns the chair
        ASSERT_TRUE(lc->currentChair);
    }
    // Clears the static input and player data, so keys held or times recorded here do not reach
    // the next test.
    void TearDown() override {
        tp::Input::reset();
        PlayerDataControl::reset();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            now += kFrame;
            // Input comes first, so a key queued before the call is seen by the world in the same
            // frame.
            tp::Input::update(now);
            world.runFrame(kFrame);
        }
    }
    tetrapod::MC_Control& chair() { return *tetrapod::chairController(*lc->currentChair); }
    std::string timerText() { return lc->Timer->text(); }
};

TEST_F(Course, ShowsOneLevelAndWaitsForTheFirstMove) {
    size_t shown = 0;
    // Counts the active levels instead of naming one, so a second level left visible is noticed
    // too.
    for (auto& l : lc->Levels) shown += l->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1u);
    EXPECT_EQ(lc->LevelName->text(), "Levels 1");
    EXPECT_FALSE(lc->Menu->activeSelf());
    const tetrapod::LevelRow& row = *CourseScene::rows()[0];
    EXPECT_EQ(world.findRoot("CourseLook")->getComponent<tetrapod::CourseLook>()->shown(), 0);
    EXPECT_EQ(tp::RenderSettings::of(world).fogEnd, row.look.fogEnd) << "the shown level's look";

    // Half a second passes with no move, and the clock must still read zero.
    frames(30);
    EXPECT_FALSE(lc->started);
    EXPECT_EQ(lc->time, 0);
    EXPECT_EQ(timerText(), "00:00.000");
    EXPECT_EQ(lc->speedlabel->text(), "1X");

    // Calls the chair's controller and not startedtimer, so the link from the chair to the level's
    // timer is tested as well.
    chair().LFF();  // the real controller reports its first move
    EXPECT_TRUE(lc->started);
    EXPECT_EQ(lc->speedlabel->text(), "");
    frames(60);
    EXPECT_NEAR(lc->time, 1.0f, 0.01f);
    EXPECT_EQ(timerText(), LevelControl::timetoString(lc->time));
    // A second move with the clock at about one second: a restart would bring it back to 0.
    chair().LFN1();
    EXPECT_NEAR(lc->time, 1.0f, 0.01f) << "later moves do not restart the timer";
}

TEST_F(Course, SpeedUpOnlyBeforeTheFirstMove) {
    // speedup is a toggle between 1 and 4, with the label following it.
    lc->speedup();
    EXPECT_EQ(tp::Time::timeScale(), 4);
    EXPECT_EQ(lc->speedlabel->text(), "4X");
    lc->speedup();
    EXPECT_EQ(tp::Time::timeScale(), 1);
    EXPECT_EQ(lc->speedlabel->text(), "1X");
    // Leaves the game at four times the speed, so the first move has something to undo.
    lc->speedup();
    chair().RFF();
    EXPECT_EQ(tp::Time::timeScale(), 1) << "the first move returns to normal speed";
    EXPECT_EQ(lc->speedlabel->text(), "");
    // After the first move the call must change neither the scale nor the label.
    lc->speedup();
    EXPECT_EQ(tp::Time::timeScale(), 1);
    EXPECT_EQ(lc->speedlabel->text(), "");
}

// Finishes with 35 against a record of 40, reports the same finish again, then finishes with 36.
// Only the first may change the record.
TEST_F(Course, FinishKeepsOnlyABetterTimeAndMarksProgress) {
    PlayerDataControl::playerdata.levelsbesttime[0] = 40;
    lc->startedtimer();
    // The time is written by hand, which gives exact numbers without playing that long.
    lc->time = 35;
    lc->endgame();
    EXPECT_TRUE(lc->ended);
    EXPECT_FLOAT_EQ(PlayerDataControl::playerdata.levelsbesttime[0], 35);
    // The progress mark holds the index of the level that follows, so finishing level 0 stores 1.
    EXPECT_EQ(tp::Prefs::getInt("currentLevel", -1), 1);
    EXPECT_TRUE(lc->next->activeSelf());
    tp::GameObject* banner = lc->UIparent->find("Finish");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->child(1)->getComponent<tp::Text>()->text(), "00:35.000");
    frames(30);
    EXPECT_FLOAT_EQ(lc->time, 35) << "the clock stops at the finish";

    // 20 would beat 35, so an unchanged record shows that a second report is ignored because the
    // level has ended, not because the time is worse.
    lc->time = 20;
    lc->endgame();  // reported twice: recorded once
    EXPECT_FLOAT_EQ(PlayerDataControl::playerdata.levelsbesttime[0], 35);

    // Setting up the level again clears the end flag; without that the next endgame would be
    // ignored like the second report above.
    lc->setnewLevel(0);
    EXPECT_FALSE(lc->ended);
    EXPECT_FALSE(lc->next->activeSelf());
    EXPECT_EQ(timerText(), "00:00.000");
    lc->startedtimer();
    lc->time = 36;
    lc->endgame();
    EXPECT_FLOAT_EQ(PlayerDataControl::playerdata.levelsbesttime[0], 35);

    // The better time reached the save file.
    PlayerDataControl::reset();
    // Dropping the data in memory first means the value compared below can come only from the
    // file.
    PlayerDataControl::ensureLoaded();
    EXPECT_FLOAT_EQ(PlayerDataControl::playerdata.levelsbesttime[0], 35);
}

// With the ad facade of a run in the scene, the in-level menu's restart,
// checkpoint and chair-change entries ask for a native ad and a finish for an
// interstitial; on the desktop each reaches the host boundary as a quiet call.
TEST_F(Course, MenuEntriesAndTheFinishAskTheAdFacade) {
    tetrapod::AdFacadeTemplate::create(world);
    frames(1);
    std::vector<std::string> calls;
    // The sink writes into the local list by reference, so it has to be removed before the list
    // goes out of scope; the id is kept for that. Other events are passed over.
    const int sink = tp::EventStream::addSink([&](const std::string& line) {
        auto j = nlohmann::json::parse(line);
        if (j["event"] == "android_call") calls.push_back(j["method"].get<std::string>());
    });
    // The menu is opened anew before each entry. The entries are called as methods and not
    // pressed, so the checkpoint entry works here although its button would be greyed.
    lc->UITrigger();
    lc->restart();
    lc->UITrigger();
    lc->toCheckPoint();
    lc->UITrigger();
    lc->ChangeChairM();
    lc->startedtimer();
    lc->endgame();
    tp::EventStream::removeSink(sink);
    EXPECT_EQ(calls, (std::vector<std::string>{"ADShowNative", "ADShowNative", "ADShowNative", "ADShowChaPing"}));
}

// Opens the menu in three states: no save point used, one used, and level finished. Entry 0 can be
// pressed in the second state alone, and the initial selection moves to entry 1 whenever entry 0
// is greyed.
TEST_F(Course, MenuPausesAndGreysTheCheckpointUntilASavePointIsUsed) {
    tp::EventSystem& es = tp::UiSystem::of(world)->eventSystem();
    tp::Button* entry0 = lc->selectitems[0].get();
    tp::Button* entry1 = lc->selectitems[1].get();
    auto entry0Colour = [&] { return entry0->gameObject().getComponentInChildren<tp::Text>()->color; };

    lc->UITrigger();
    EXPECT_EQ(tp::Time::timeScale(), 0);
    EXPECT_TRUE(lc->Menu->activeSelf());
    EXPECT_FALSE(chair().ControlisOn) << "the chair ignores its keys while the menu is up";
    EXPECT_FALSE(entry0->interactable());
    EXPECT_FLOAT_EQ(entry0Colour().r, 0.5f);
    EXPECT_FLOAT_EQ(entry0Colour().a, 0.5f);
    EXPECT_EQ(es.currentSelectedGameObject(), &entry1->gameObject());
    // Ten frames run with no new fixed step, so physics stands still while the menu can still
    // react.
    const uint64_t steps = world.time().fixedStepCount;
    frames(10);
    EXPECT_EQ(world.time().fixedStepCount, steps) << "paused";
    EXPECT_FALSE(entry0->press()) << "a greyed entry does nothing";

    lc->UITrigger();
    EXPECT_EQ(tp::Time::timeScale(), 1);
    EXPECT_FALSE(lc->Menu->activeSelf());
    EXPECT_TRUE(chair().ControlisOn);

    // Spends one activation directly, which is what makes the checkpoint entry available.
    lc->saveminusone();
    lc->UITrigger();
    EXPECT_TRUE(entry0->interactable());
    EXPECT_FLOAT_EQ(entry0Colour().r, 1);
    EXPECT_EQ(es.currentSelectedGameObject(), &entry0->gameObject());
    lc->UITrigger();

    // A finished level has no checkpoint to go back to.
    lc->startedtimer();
    lc->time = 5;
    lc->endgame();
    lc->UITrigger();
    EXPECT_FALSE(entry0->interactable());
    EXPECT_EQ(es.currentSelectedGameObject(), &entry1->gameObject());

    // The restart entry sets the level up again and closes the menu.
    ASSERT_TRUE(entry1->press());
    // The restart also has to undo the pause that opening the menu set, or the new attempt would
    // stand still.
    EXPECT_FALSE(lc->ended);
    EXPECT_EQ(lc->time, 0);
    EXPECT_EQ(tp::Time::timeScale(), 1);
    EXPECT_FALSE(lc->Menu->activeSelf());
}

// The whole chain on the real scene: the chair is put on the goal, its contact reports the finish,
// and the record, the progress mark and the banner follow.
TEST_F(Course, ChairOnTheGoalPadFinishesTheLevel) {
    tetrapod::ChairData* body = lc->chairBody();
    ASSERT_NE(body, nullptr) << "the course's chairs carry a chair body";
    lc->startedtimer();
    // Half a second on the clock before the move is what the check for a best time above 0.4
    // relies on.
    frames(30);
    // Lifted by 0.15, the same height an activation stores, so the chair drops onto the pad.
    body->savePos = lc->Levels[0]->find("Goal")->transform().position() + tp::Vec3{0, 0.15f, 0};
    body->MovetoSavePoint();
    frames(30);
    ASSERT_TRUE(lc->ended);
    EXPECT_GT(PlayerDataControl::playerdata.levelsbesttime[0], 0.4f);
    EXPECT_EQ(tp::Prefs::getInt("currentLevel", -1), 1);
    EXPECT_NE(lc->UIparent->find("Finish"), nullptr);
}

TEST_F(Course, CheckpointEntryReturnsTheChairToItsSavePoint) {
    tetrapod::ChairData* body = lc->chairBody();
    ASSERT_NE(body, nullptr);
    body->savePos = {0, 0.15f, 4};
    // Without a used activation the entry would be greyed and the press below would fail.
    lc->saveminusone();  // as an activation does
    lc->UITrigger();
    ASSERT_TRUE(lc->selectitems[0]->press());
    EXPECT_FALSE(lc->Menu->activeSelf());
    EXPECT_EQ(tp::Time::timeScale(), 1);
    frames(30);
    // The chair is found near z = 4 half a second later; the tolerance leaves room for it to
    // settle on its legs.
    EXPECT_NEAR(body->transform().position().z, 4, 0.3f);
}

TEST_F(Course, EscapeOpensAndClosesTheMenu) {
    // The key is down for one frame and up for the next. The release needs its own frame, or the
    // second tap would not count as a new press.
    auto tap = [&](const char* key) {
        tp::Input::queueControl(key, true, tp::kSourceKeyboard);
        frames(1);
        tp::Input::queueControl(key, false, tp::kSourceKeyboard);
        frames(1);
    };
    tap("<Keyboard>/escape");
    EXPECT_TRUE(lc->Menu->activeSelf());
    EXPECT_EQ(tp::Time::timeScale(), 0);
    // This tap arrives at a time scale of 0, so the key must be handled even while the game is
    // paused.
    tap("<Keyboard>/escape");
    EXPECT_FALSE(lc->Menu->activeSelf());
    EXPECT_EQ(tp::Time::timeScale(), 1);
}

// Goes through four changes: the first one, the same chair again, another chair, and a number
// without a chair. Listeners must hear only of those that spawned one.
TEST_F(Course, SameChairResumesAnotherRestartsWithIt) {
    int heard = 0;
    tp::GameObject* told = nullptr;
    lc->OnCurrentChairChange.add([&](tp::GameObject* c) {
        ++heard;
        told = c;
    });
    // Refs are used for the old chairs because they turn false on destruction; they show whether a
    // change replaced the object or kept it.
    tp::Ref<tp::GameObject> first = lc->currentChair;
    lc->startedtimer();
    frames(30);

    // The first change of a scene always spawns, even the chair in use.
    PlayerDataControl::playerdata.defaultchair = 0;
    tp::Time::setTimeScale(0);  // as the chooser leaves it
    lc->changeChair();
    EXPECT_EQ(tp::Time::timeScale(), 1);
    EXPECT_FALSE(first) << "the old chair is gone";
    ASSERT_TRUE(lc->currentChair);
    EXPECT_EQ(told, lc->currentChair.get());
    EXPECT_EQ(heard, 1);
    // cci holds the number of the chair that the last successful change spawned, and a later
    // change compares against it.
    EXPECT_EQ(lc->cci, 0);
    EXPECT_FALSE(lc->started) << "the level restarted";
    EXPECT_EQ(lc->time, 0);

    tp::Ref<tp::GameObject> second = lc->currentChair;
    lc->startedtimer();
    frames(30);
    // Kept so that the resumed clock can be compared with it; a restart would give 0.
    const float running = lc->time;
    lc->changeChair();  // the same chair again: resume
    EXPECT_EQ(lc->currentChair.get(), second.get());
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(lc->started);
    EXPECT_FLOAT_EQ(lc->time, running);
    EXPECT_TRUE(chair().ControlisOn);

    PlayerDataControl::playerdata.defaultchair = 2;
    lc->changeChair();
    EXPECT_FALSE(second);
    EXPECT_EQ(chair().ChairID, 2);
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(lc->cci, 2);
    EXPECT_FALSE(lc->started);

    PlayerDataControl::playerdata.defaultchair = 99;  // no such chair: nothing lost
    tp::Ref<tp::GameObject> third = lc->currentChair;
    lc->changeChair();
    EXPECT_EQ(lc->currentChair.get(), third.get());
    // The refused number is not taken over, so the next request is still compared with chair 2.
    EXPECT_EQ(lc->cci, 2);
}

TEST_F(Course, OnlyTheShownLevelsPiecesCarryTheirLabels) {
    // A missing label comes back as a marker text naming it, so it cannot be mistaken for a label
    // that is present but hidden.
    auto label = [&](const char* name) {
        tp::GameObject* canvas = world.findRoot("ChallengeLabels");
        tp::GameObject* obj = canvas ? canvas->find(name) : nullptr;
        return obj ? obj->getComponent<tp::Text>()->text() : std::string("(no label ") + name + ")";
    };
    frames(2);
    EXPECT_EQ(label("Level0CausewayLabel"), "Walk: Q+E, then W+R");
    EXPECT_EQ(label("Level1CornerRightLabel"), "") << "level 1 is hidden; its corner lies in view all the same";
    // The labels are refreshed while frames run, so two frames pass before they are read again.
    lc->setnewLevel(1);
    frames(2);
    EXPECT_EQ(label("Level0CausewayLabel"), "");
    EXPECT_EQ(label("Level1CornerRightLabel"), "Turn right: Q+D, then W+F");
}

// Numbers past either end of the level list are refused before anything is reset: a started timer
// at 3 s would show even a restart of the current level.
TEST_F(Course, UnknownLevelChangesNothing) {
    lc->startedtimer();
    lc->time = 3;
    lc->setnewLevel(99);
    lc->setnewLevel(-1);
    EXPECT_EQ(lc->level, 0);
    EXPECT_TRUE(lc->started);
    EXPECT_FLOAT_EQ(lc->time, 3);
}

TEST(Levels, SetUpPutsLooseObjectsBackAtRest) {
    tp::World world;
    tetrapod::PhysicsLayers::install(world);
    tp::GameObject* level = world.createObject("Level");
    tp::GameObject* ground = world.createObject("Ground", level);
    ground->addComponent<tp::PlaneCollider>();
    tp::GameObject* box = world.createObject("Box", level);
    box->transform().setPosition({0, 2, 0});
    box->addComponent<tp::BoxCollider>();
    box->addComponent<tp::RigidBody>()->setMass(1);
    auto* parts = level->addComponent<tetrapod::Levels>();
    parts->GO.push_back(box);
    // Takes down the box's pose at height 2, which is what resetpos returns to.
    parts->setup();

    auto* body = box->getComponent<tp::RigidBody>();
    // Adds a spin, so there is a rotation and an angular velocity to undo as well as a fall.
    body->setAngularVelocity({0, 0, 3});
    for (int i = 0; i < 30; ++i) world.runFrame(kFrame);
    ASSERT_LT(box->transform().position().y, 1.5f) << "the box fell";

    // A second setup with the box lower down must keep the first pose; taking it again would make
    // the fallen place the new start.
    parts->setup();  // positions are taken only once
    parts->resetpos();
    EXPECT_NEAR(box->transform().position().y, 2, 1e-4);
    EXPECT_EQ(body->velocity(), tp::Vec3{});
    EXPECT_EQ(body->angularVelocity(), tp::Vec3{});
    // A w of 1 is the rotation without any turn, the one the box was created with.
    EXPECT_NEAR(box->transform().rotation().w, 1, 1e-5);
    // One more step shows that the physics body was moved along with the transform; otherwise the
    // step would put the box back where it had fallen.
    world.runFrame(kFrame);
    EXPECT_NEAR(box->transform().position().y, 2, 0.05f) << "the body starts from the reset pose";
}

TEST(CourseOptions, LevelOptionTakesOnlyCourseLevels) {
    PlayerDataControl::reset();
    std::string error;
    EXPECT_TRUE(CourseScene::parseOptions({"--level", "0"}, error));
    EXPECT_EQ(PlayerDataControl::selectedlevel, 0);
    // Covers a negative number, one past the last level, plain text and a number with a letter
    // after it, which must not be read as 1.
    for (const char* bad : {"-1", "99", "x", "1x", ""}) {
        // Cleared for every value, so each refusal has to write its own message naming the option.
        error.clear();
        EXPECT_FALSE(CourseScene::parseOptions({"--level", bad}, error)) << bad;
        EXPECT_NE(error.find("--level"), std::string::npos);
    }
    // The option at the end of the line with no value after it is refused as well.
    EXPECT_FALSE(CourseScene::parseOptions({"--level"}, error));
    EXPECT_EQ(PlayerDataControl::selectedlevel, 0);
    // Clears the static data, since this test has no fixture to do it.
    PlayerDataControl::reset();
}

}  // namespace
