// The course's on-screen controls in the real "Levels" scene of a headless
// game started with --touch-controls: pointer presses (the mouse, fingers)
// land on the laid-out buttons and drive the chair's legs through the same
// commands the keys use; the pad switch, the next-level button, the menu and
// the chair chooser show and hide what they should.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/console/console.h"
#include "engine/core/application.h"
#include "engine/core/world.h"
#include "engine/physics/configurable_joint.h"
#include "engine/platform/runtime.h"
#include "engine/ui/ui.h"
#include "game/chair/MC_Control.h"
#include "game/chair/MobileUIContorller.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/course/LevelControl.h"
#include "game/game_setup.h"
#include "support/temp_dir.h"

using tetrapod::LevelControl;
using tetrapod::MobileUIContorller;

namespace {

// Stands in for a finger id when a test names none. The fingers in these tests use ids from 0 up,
// so the mouse can never be mistaken for one of them.
constexpr int kMouse = -1;

// Fixture that builds a whole runtime for each test as a member, so it exists before SetUp
// registers the game and loads the scene. The helpers below take widget paths relative to the
// controls layer.
struct TouchControls : ::testing::Test {
    // Static because the initialiser of `rt` calls it while the fixture is still being built. The
    // folder name holds the running test's name, so saved data from one test does not reach
    // another.
    static tp::RuntimeOptions options(bool touch) {
        tp::RuntimeOptions o;
        o.headless = true;
        o.quietLog = true;
        o.dataDir = tp::testing::freshTempDir(std::string("touch-") +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        if (touch) o.extra = {"--touch-controls"};
        return o;
    }
    tp::Runtime rt{options(true)};
    LevelControl* lc = nullptr;

    void SetUp() override { start(rt); }
    // A fatal failure here also counts against SetUp, and googletest then skips the test body, so
    // the tests can use `lc` without checking it for null.
    void start(tp::Runtime& r) {
        tetrapod::registerGame(r);
        ASSERT_TRUE(r.console().execute("load Levels"));
        // Widgets need frames to get their screen rectangles; pointer() asserts a width above zero
        // before it aims at one.
        ASSERT_TRUE(r.console().execute("frames 3"));
        lc = LevelControl::Instance.get();
        ASSERT_NE(lc, nullptr);
    }
    // The assertion ends only this helper, not the test that called it. The failing command line
    // is added to the message because the failure is reported at this line for every caller.
    void run(const std::string& line) { ASSERT_TRUE(rt.console().execute(line)) << line; }
    tp::GameObject* at(const std::string& path) { return rt.world().findByPath("UIparent/GameUI/" + path); }
    // True only when the object exists and all its parents are active too, so a button on a hidden
    // pad counts as not shown.
    bool shown(const std::string& path) {
        tp::GameObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    // A pointer goes down or up over the middle of the widget at `path`,
    // through the widget system's own hit test.
    void pointer(bool down, const std::string& path, int id = kMouse) {
        tp::GameObject* o = at(path);
        ASSERT_NE(o, nullptr) << path;
        const tp::UiRect& r = o->getComponent<tp::RectTransform>()->screenRect();
        // Without this check a widget that has not been laid out would give a point at its corner,
        // and the press could miss or hit something else.
        ASSERT_GT(r.w, 0) << path << " is laid out";
        tp::EventSystem& es = tp::UiSystem::of(rt.world())->eventSystem();
        // The middle of the rectangle: with x = 100 and w = 40 the press lands at x = 120.
        const tp::UiVec2 p{r.x + r.w / 2, r.y + r.h / 2};
        if (down) es.pointerDown(id, p);
        else es.pointerUp(id, p);
    }
    // Looks the chair up afresh on each call, because the chooser replaces it. Do not keep the
    // reference across a chair change.
    tetrapod::MC_Control& chair() { return *tetrapod::chairController(*lc->currentChair); }
    // `joint` counts joints, not legs: the tests read joints 2 and 3 for the leg whose stage is
    // legsStage[1]. The result is a copy, so a saved pose stays as it was when the leg moves on.
    tp::Quat target(int joint) { return chair().legs[size_t(joint)]->targetRotation; }
    // A quaternion and its negative are the same rotation, hence the absolute value. For unit
    // quaternions the limit lets through a difference of about 0.16 degrees.
    static bool same(const tp::Quat& a, const tp::Quat& b) { return std::abs(a.dot(b)) > 1 - 1e-6f; }
};

TEST_F(TouchControls, AMousePressOnALegButtonMovesThatLegAsItsKeyDoes) {
    ASSERT_TRUE(shown("Forward/LFF"));
    // Taken before any press, as the pose that both the button's and the key's release must bring
    // back.
    const tp::Quat rest = target(2);
    pointer(true, "Forward/LFF");
    EXPECT_EQ(chair().legsStage[1], tetrapod::MC_Control::kForward);
    EXPECT_TRUE(lc->started) << "the first move starts the timer";
    EXPECT_EQ(chair().legsStage[0] + chair().legsStage[2] + chair().legsStage[3], 0) << "only that leg";
    // Both joints of the leg are saved while the button is down, since the release sends them back
    // to rest before the key is tried.
    const tp::Quat byButton = target(2), byButtonLower = target(3);
    EXPECT_FALSE(same(byButton, rest));
    // No pointer event comes in these frames, so the move has to last by itself and not only in
    // the frame of the press.
    run("frames 5");
    EXPECT_EQ(chair().legsStage[1], tetrapod::MC_Control::kForward) << "held while the button is held";
    pointer(false, "Forward/LFF");
    EXPECT_EQ(chair().legsStage[1], 0);
    EXPECT_TRUE(same(target(2), rest));

    run("press <Keyboard>/w");  // the left-front leg's forward key
    EXPECT_TRUE(same(target(2), byButton)) << "the key poses the leg as the button did";
    EXPECT_TRUE(same(target(3), byButtonLower));
    run("release <Keyboard>/w");
    EXPECT_TRUE(same(target(2), rest));
}

TEST_F(TouchControls, AButtonAndAKeyOnOneLegShareItsMoveStackAndFingersCountOnce) {
    // A down and an up make one press of the switch, which brings up the backward pad that has the
    // button needed here.
    pointer(true, "Switch");
    pointer(false, "Switch");
    ASSERT_TRUE(shown("Backward/LFB"));
    run("frames 1");  // lays out the pad now shown
    // The key goes down first so that the button's move is the newer one; the expected stack value
    // depends on this order.
    run("press <Keyboard>/w");
    pointer(true, "Backward/LFB", 0);
    // Base-4 digits, newest lowest: the button's move over the key's.
    constexpr int kBackOverForward = tetrapod::MC_Control::kForward * 4 + tetrapod::MC_Control::kBackward;
    // The key put its move in the lowest digit; the button's press moved that up one digit (times
    // 4) and added its own below it.
    EXPECT_EQ(chair().legsStage[1], kBackOverForward) << "the newest move leads";
    pointer(true, "Backward/LFB", 1);  // a second finger on the same button
    // The finger that pressed first lifts first. The move must not be pushed twice by two fingers,
    // nor dropped while finger 1 is still down.
    pointer(false, "Backward/LFB", 0);
    EXPECT_EQ(chair().legsStage[1], kBackOverForward) << "one finger still holds it";
    pointer(false, "Backward/LFB", 1);
    EXPECT_EQ(chair().legsStage[1], tetrapod::MC_Control::kForward) << "back to the key's move";
    run("release <Keyboard>/w");
    EXPECT_EQ(chair().legsStage[1], 0);

    // The abilities sit outside the pads and do what their keys do.
    run("press <Keyboard>/g");
    // Copied by value, because the chair's own array changes again when the key is released.
    const std::array<int32_t, 4> byKey = chair().legsStage;
    run("release <Keyboard>/g");
    const std::array<int32_t, 4> rest = chair().legsStage;
    // If the key changed no stage, the button's comparison below would pass without proving
    // anything.
    ASSERT_NE(byKey, rest);
    pointer(true, "Ability1", 2);
    EXPECT_EQ(chair().legsStage, byKey);
    pointer(false, "Ability1", 2);
    EXPECT_EQ(chair().legsStage, rest);
}

TEST_F(TouchControls, TheSwitchShowsOnePadAtATimeWithItsCaption) {
    // Fetched once and read after each press, so the switch must change the text of this same
    // widget.
    tp::Text* caption = at("Switch/Text")->getComponent<tp::Text>();
    EXPECT_TRUE(shown("Forward"));
    EXPECT_FALSE(shown("Backward"));
    EXPECT_EQ(caption->text(), "前进");
    pointer(true, "Forward/RBF", 4);  // held through the switch: it hides, so it lets go
    ASSERT_EQ(chair().legsStage[3], tetrapod::MC_Control::kForward);
    struct Step {
        bool forward;
        const char* text;
    };
    // The scene starts on the forward pad, so three presses give backward, forward, backward. This
    // covers both directions and a second round.
    for (Step s : {Step{false, "后退"}, Step{true, "前进"}, Step{false, "后退"}}) {
        pointer(true, "Switch");
        pointer(false, "Switch");
        EXPECT_EQ(shown("Forward"), s.forward);
        EXPECT_EQ(shown("Backward"), !s.forward);
        EXPECT_EQ(caption->text(), s.text);
        // Checked in every round: in the second one the forward pad is back while finger 4 is
        // still down, and the leg must not start moving again by itself.
        EXPECT_EQ(chair().legsStage[3], 0);
    }
    // The finger lifts long after its button let go. This late release must not take anything more
    // off the leg's stack.
    pointer(false, "Forward/RBF", 4);
    EXPECT_EQ(chair().legsStage[3], 0);
}

TEST_F(TouchControls, MenuChooserAndFinishShowAndHideTheButtons) {
    // The menu opens from its button and the pads then do nothing; a leg
    // held as it opens lets go.
    pointer(true, "Forward/LBF", 0);
    ASSERT_EQ(chair().legsStage[0], tetrapod::MC_Control::kForward);
    pointer(true, "MenuButton");
    pointer(false, "MenuButton");
    ASSERT_TRUE(lc->menuShowing());
    // The held leg is checked after a frame, with finger 0 still down, so the release has to come
    // from the menu and not from the pointer.
    run("frames 1");
    EXPECT_EQ(chair().legsStage[0], 0);
    // A second finger tries another leg, so the result cannot be confused with the one that was
    // let go.
    pointer(true, "Forward/RFF", 1);
    EXPECT_EQ(chair().legsStage[2], 0) << "no move while the menu is open";
    // Both fingers lift before the chooser opens, so no held pointer is carried over to the new
    // chair.
    pointer(false, "Forward/RFF", 1);
    pointer(false, "Forward/LBF", 0);

    run("click UIparent/Menu/ChangeChair");
    run("frames 1");
    EXPECT_FALSE(shown("")) << "the chooser hides the layer";
    // The arrow moves the choice and Enter confirms it, which closes the chooser.
    run("tap <Keyboard>/rightArrow");
    run("tap <Keyboard>/enter");
    run("frames 1");
    EXPECT_TRUE(shown("")) << "and shows it again when it goes";
    // chair() reads the current chair anew, so this compares the buttons' target with the chair
    // that now stands in the level. The press that follows checks it in use.
    EXPECT_EQ(MobileUIContorller::Instance()->MC_Control.get(), &chair()) << "the buttons follow the new chair";
    pointer(true, "Forward/LFF");
    EXPECT_EQ(chair().legsStage[1], tetrapod::MC_Control::kForward);
    pointer(false, "Forward/LFF");

    EXPECT_FALSE(shown("NextLevel"));
    // Called directly, so the test can reach the finish without driving the chair to the goal.
    lc->endgame();
    run("frames 1");
    ASSERT_TRUE(shown("NextLevel"));
    EXPECT_FALSE(shown("Save")) << "nothing to activate on the goal";
    pointer(true, "NextLevel");
    pointer(false, "NextLevel");
    EXPECT_EQ(lc->level, 1) << "the next button moves on as the save-point key does";
    // The level just entered is not finished yet, so the button has to go again.
    EXPECT_FALSE(shown("NextLevel"));
}

// A plain test without the fixture, because each case needs a runtime with its own options and
// platform.
TEST(TouchControlsShown, OnAPhoneOrWhenAskedForElseHidden) {
    struct Case {
        bool asked;
        tp::RuntimePlatform platform;
        bool shown;
    } cases[] = {{false, tp::RuntimePlatform::Headless, false},
                 {true, tp::RuntimePlatform::Headless, true},
                 {false, tp::RuntimePlatform::Android, true}};
    // The platform is shared by the whole process, so it is kept here and put back after the loop
    // for the tests that follow.
    const tp::RuntimePlatform before = tp::Application::platform();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked ? "asked" : "not asked");
        tp::RuntimeOptions o;
        o.headless = true;
        o.quietLog = true;
        o.dataDir = tp::testing::freshTempDir("touch-shown");
        if (c.asked) o.extra = {"--touch-controls"};
        // Lives for one turn of the loop, so each case starts with a new world and the last one is
        // gone before the next begins.
        tp::Runtime rt(o);
        tp::Application::setPlatform(c.platform);  // after the runtime, which says it runs headless
        // Comes after the platform is set, so that registering the game and loading the scene both
        // happen under the case's platform.
        tetrapod::registerGame(rt);
        ASSERT_TRUE(rt.console().execute("load Levels"));
        ASSERT_TRUE(rt.console().execute("frames 2"));
        tp::GameObject* layer = rt.world().findByPath("UIparent/GameUI");
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->activeInHierarchy(), c.shown);
        // The chooser gives back what was there before it, no more.
        ASSERT_TRUE(rt.console().execute("tap <Keyboard>/escape"));
        // Escape has opened the menu, this click opens the chooser, and Backspace leaves it
        // without a new chair. The first case is the telling one: a layer hidden before must not
        // appear when the chooser closes.
        ASSERT_TRUE(rt.console().execute("click UIparent/Menu/ChangeChair"));
        ASSERT_TRUE(rt.console().execute("tap <Keyboard>/backspace"));
        ASSERT_TRUE(rt.console().execute("frames 1"));
        EXPECT_EQ(layer->activeInHierarchy(), c.shown);
    }
    tp::Application::setPlatform(before);
}

}  // namespace
