// The chair chooser in the real "Levels" scene of a headless game, driven by
// console lines as a player drives it: the in-level menu's change-chair
// entry opens it, the arrow keys (and the arrow buttons) browse with
// wrap-around, the name follows the language, Enter picks (resume or
// restart) and Backspace or Escape leaves it for the paused menu.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/console/console.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/runtime.h"
#include "engine/ui/ui.h"
#include "game/chair/MC_Control.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/course/ChangeChairControl.h"
#include "game/course/LevelControl.h"
#include "game/game_setup.h"
#include "game/menu/PlayerDataControl.h"
#include "game/menu/Translation.h"
#include "support/temp_dir.h"

using tetrapod::ChangeChairControl;
using tetrapod::LevelControl;
using tetrapod::PlayerDataControl;
using tetrapod::Translation;

namespace {

// Runs the whole game through a Runtime and acts on it by console lines, reading results from the
// live objects. The runtime is built by the member initialisers, so it exists before SetUp
// registers the game and loads the scene.
struct Chooser : ::testing::Test {
    tp::RuntimeOptions options() {
        tp::RuntimeOptions o;
        o.headless = true;
        o.quietLog = true;
        // A data directory per test keeps the chair picked in one test from being the default in
        // another.
        o.dataDir = tp::testing::freshTempDir(std::string("chooser-") +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        return o;
    }
    tp::Runtime rt{options()};
    // Bound to the runtime's own console, so it has to stay declared after rt.
    tp::Console& console = rt.console();
    LevelControl* lc = nullptr;

    void SetUp() override {
        tetrapod::registerGame(rt);
        run("load Levels");
        // A few frames let the scene load and the controller spawn the chair that the asserts
        // below look for.
        run("frames 3");
        lc = LevelControl::Instance.get();
        ASSERT_NE(lc, nullptr);
        ASSERT_TRUE(lc->currentChair);
    }
    void run(const std::string& line) { ASSERT_TRUE(console.execute(line)) << line; }
    void tap(const std::string& key) { run("tap <Keyboard>/" + key); }
    // Expects the game to be running with the menu closed: Escape is a toggle, and with the menu
    // already up it would close it.
    void open() {
        tap("escape");
        ASSERT_TRUE(lc->menuShowing());
        run("click UIparent/Menu/ChangeChair");
        run("frames 1");
        ASSERT_NE(chooser(), nullptr) << "the change-chair entry opens the chooser";
    }
    // Searches anew on each call and gives null once the chooser is gone, which the tests use as
    // the sign that it closed.
    ChangeChairControl* chooser() {
        tp::GameObject* obj = rt.world().findByPath("UIparent/ChangeChairMenu");
        return obj ? obj->getComponent<ChangeChairControl>() : nullptr;
    }
    tp::GameObject* stand() { return rt.world().findByPath("Main Camera/ChairStand"); }
    std::string shownName() { return chooser()->ChairNameText->text(); }
    int shownDisplays() {
        int n = 0;
        for (auto& d : chooser()->ChairDisplay) n += d->activeSelf() ? 1 : 0;
        return n;
    }
    // Goes through currentChair each time, because a chair change replaces the object and a kept
    // reference would point to the old one.
    tetrapod::MC_Control& chair() { return *tetrapod::chairController(*lc->currentChair); }
};

TEST_F(Chooser, OpensOnTheChairInPlayAndWrapsBothWays) {
    open();
    ChangeChairControl& c = *chooser();
    EXPECT_EQ(tp::Time::timeScale(), 0) << "the game stays paused";
    EXPECT_FALSE(lc->menuShowing());
    ASSERT_NE(stand(), nullptr) << "the stand stands in the 3-D scene, before the camera";
    ASSERT_EQ(c.ChairDisplay.size(), 7u);
    EXPECT_EQ(c.currentChair, 0);
    EXPECT_EQ(shownName(), "Starter Chair");
    EXPECT_EQ(c.ChairCount->text(), "1 / 7");
    EXPECT_EQ(shownDisplays(), 1);
    EXPECT_TRUE(c.ChairDisplay[0]->activeSelf());

    // The index runs from 0 to 6, so one step left of 0 gives 6.
    tap("leftArrow");
    EXPECT_EQ(c.currentChair, 6) << "below the first comes the last";
    EXPECT_EQ(shownName(), "Child Stool");
    EXPECT_TRUE(c.ChairDisplay[6]->activeSelf());
    EXPECT_EQ(shownDisplays(), 1);
    tap("rightArrow");
    EXPECT_EQ(c.currentChair, 0) << "past the last comes the first";
    // Seven steps through seven chairs are one full round and end where they began.
    for (int i = 0; i < 7; ++i) tap("rightArrow");
    EXPECT_EQ(c.currentChair, 0);
    run("click UIparent/ChangeChairMenu/Previous");
    EXPECT_EQ(c.currentChair, 6) << "the arrow buttons do what the keys do";
    run("click UIparent/ChangeChairMenu/Next");
    EXPECT_EQ(c.currentChair, 0);

    // The stand turns on real time while the game is paused.
    const float before = c.turningdegree;
    run("frames 60");
    // Sixty frames turn the stand by about 30 degrees, half a degree a frame.
    EXPECT_NEAR(c.turningdegree - before, 30, 1);
    const tp::Quat turned = c.TurningStand->transform().localRotation();
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared and not its sign.
    EXPECT_NEAR(std::fabs(turned.dot(tp::Quat::euler({0, c.turningdegree, 0}))), 1, 1e-5f);
}

TEST_F(Chooser, NameFollowsTheLanguage) {
    open();
    Translation::ChangeLanguage();  // to Simplified Chinese
    // No key was pressed in between: the chooser rewrites the name by itself when the language
    // changes.
    EXPECT_EQ(shownName(), "初心椅") << "the name shown changes with the language";
    tap("rightArrow");
    EXPECT_EQ(shownName(), "校椅");
    EXPECT_EQ(rt.world().findByPath("UIparent/ChangeChairMenu/Title")->getComponent<tp::Text>()->text(), "换椅子");
    // The second change goes back to English, with the browsed chair still selected.
    Translation::ChangeLanguage();
    EXPECT_EQ(shownName(), "School Chair");
}

TEST_F(Chooser, AnotherChairRestartsTheLevelTheSameOneResumes) {
    tap("w");  // the first move starts the timer
    run("frames 30");
    ASSERT_TRUE(lc->started);
    // A Ref turns false when its object is destroyed, so it can tell later whether the old chair
    // is gone; a plain pointer could not.
    tp::Ref<tp::GameObject> first = lc->currentChair;

    open();
    tap("rightArrow");
    tap("enter");
    EXPECT_EQ(chooser(), nullptr) << "the chooser goes once a chair is picked";
    EXPECT_EQ(stand(), nullptr) << "and takes its stand with it";
    EXPECT_FALSE(first) << "the old chair is gone";
    // One step from chair 0 picks chair 1, which must appear both in the spawned chair and in the
    // player's data.
    EXPECT_EQ(chair().ChairID, 1);
    EXPECT_EQ(PlayerDataControl::playerdata.defaultchair, 1);
    EXPECT_FALSE(lc->started) << "the level starts again with the new chair";
    EXPECT_EQ(lc->time, 0);
    EXPECT_EQ(tp::Time::timeScale(), 1);
    EXPECT_FALSE(lc->menuShowing());
    EXPECT_TRUE(chair().ControlisOn);

    tap("w");
    run("frames 30");
    // Gives the timer a value above 0, so that resuming can be told from restarting, which sets it
    // to 0.
    const float running = lc->time;
    ASSERT_GT(running, 0);
    tp::Ref<tp::GameObject> second = lc->currentChair;
    open();
    EXPECT_EQ(chooser()->currentChair, 1) << "the chooser opens on the chair last picked";
    run("click UIparent/ChangeChairMenu/Confirm");
    tap("enter");  // a key in the same moment as the click picks nothing more
    run("frames 1");
    // Identity of the object matters here: a new chair with the same ChairID would mean a restart.
    EXPECT_EQ(lc->currentChair.get(), second.get()) << "the same chair: the level resumes";
    EXPECT_TRUE(lc->started);
    EXPECT_GE(lc->time, running);
    EXPECT_EQ(tp::Time::timeScale(), 1);
    EXPECT_TRUE(chair().ControlisOn);
    EXPECT_EQ(chooser(), nullptr);
}

TEST_F(Chooser, CancelGoesBackToThePausedMenu) {
    tp::Ref<tp::GameObject> inPlay = lc->currentChair;
    tp::EventSystem& es = tp::UiSystem::of(rt.world())->eventSystem();
    // Both keys go through the same round in one game, so each pass must end with the menu closed
    // and time running for the next open() to work.
    for (const char* key : {"backspace", "escape"}) {
        SCOPED_TRACE(key);
        open();
        tp::GameObject* labels = rt.world().findRoot("ChallengeLabels");
        ASSERT_NE(labels, nullptr);
        EXPECT_FALSE(labels->activeSelf()) << "the pieces' labels would draw over the stand";
        // Moves on to another chair first, so that cancelling has a choice to throw away.
        tap("rightArrow");
        tap(key);
        EXPECT_EQ(chooser(), nullptr);
        EXPECT_EQ(stand(), nullptr);
        EXPECT_TRUE(labels->activeSelf());
        EXPECT_TRUE(lc->menuShowing()) << "the in-level menu is back";
        EXPECT_EQ(tp::Time::timeScale(), 0) << "still paused";
        // No save point has been used, so the checkpoint entry at index 0 is greyed and the
        // selection falls on index 1.
        EXPECT_EQ(es.currentSelectedGameObject(), &lc->selectitems[1]->gameObject())
            << "with its selection prepared as on opening";
        EXPECT_EQ(lc->currentChair.get(), inPlay.get());
        EXPECT_EQ(PlayerDataControl::playerdata.defaultchair, 0) << "nothing was picked";
        EXPECT_FALSE(chair().ControlisOn);
        tap("escape");  // the menu's own keys work again
        EXPECT_FALSE(lc->menuShowing());
        EXPECT_EQ(tp::Time::timeScale(), 1);
        EXPECT_TRUE(chair().ControlisOn);
    }
    // The Cancel button is the third way out and must lead to the same menu.
    open();
    run("click UIparent/ChangeChairMenu/Cancel");
    run("frames 1");
    EXPECT_EQ(chooser(), nullptr);
    EXPECT_TRUE(lc->menuShowing());
}

}  // namespace
