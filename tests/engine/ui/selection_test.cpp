// The selection system: navigation by keyboard and gamepad, submit, pointers,
// restoring a lost selection and buttons that are not interactable.
#include <SDL2/SDL.h>

#include "ui_fixture.h"

using namespace tp;
using uitest::UiFixture;

namespace {

// A menu column of three buttons and one button to the right of the middle one.
struct MenuFixture : UiFixture {
    Button *top = nullptr, *mid = nullptr, *bottom = nullptr, *side = nullptr;
    // Press counts in the order top, mid, bottom, side; each button is given the address of its
    // own slot.
    int clicks[4] = {0, 0, 0, 0};
    // The base fixture has to be set up first, as the canvas and the buttons are made in its
    // world. The closing frame runs before a test sends its first input.
    void SetUp() override {
        UiFixture::SetUp();
        GameObject* c = canvas("CustomCanvas");
        GameObject* panel = world.createObject("Panel", c);
        rectOf(*panel).stretch();
        top = button(panel, "Top", {100, 100, 300, 80}, &clicks[0]);
        mid = button(panel, "Mid", {100, 300, 300, 80}, &clicks[1]);
        bottom = button(panel, "Bottom", {100, 500, 300, 80}, &clicks[2]);
        side = button(panel, "Side", {900, 320, 300, 80}, &clicks[3]);
        frame();
    }
    std::string selectedName() {
        GameObject* o = es().currentSelectedGameObject();
        return o ? o->name() : "none";
    }
    // Mouse events carry whole window pixels, so px(200) = 133.3 arrives as 133. Finger events
    // carry fractions of the window from 0 to 1, hence the division by the screen size. A type
    // that is not one of the three mouse types is filled in as a finger event, and only there does
    // the finger id count.
    void sdl(Uint32 type, float x, float y, SDL_FingerID finger = -1) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP) {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = int(x);
            e.button.y = int(y);
        } else if (type == SDL_MOUSEMOTION) {
            e.motion.x = int(x);
            e.motion.y = int(y);
        } else {
            e.tfinger.fingerId = finger;
            e.tfinger.x = x / float(Screen::width());
            e.tfinger.y = y / float(Screen::height());
        }
        ui->handleSdlEvent(e);
    }
    // Screen point of a canvas point (the canvas scales 1920 x 1080 to 1280 x 720).
    static float px(float v) { return v * 2 / 3; }
};

}  // namespace

TEST_F(MenuFixture, ArrowsAndGamepadNavigateByPositionAndSubmitPresses) {
    es().setSelectedGameObject(&top->gameObject());
    struct Step {
        const char* path;
        const char* expect;
    };
    // Each step starts where the one before it ended, so the order of the rows matters: Top, Mid,
    // Side, Mid, Bottom, Bottom, Mid. The presses after the loop therefore land on Mid.
    const Step steps[] = {
        {"<Keyboard>/downArrow", "Mid"},   {"<Keyboard>/rightArrow", "Side"}, {"<Gamepad>/dpad/left", "Mid"},
        {"<Gamepad>/dpad/down", "Bottom"}, {"<Keyboard>/downArrow", "Bottom"},  // nothing further down
        {"<Gamepad>/leftStick/up", "Mid"},
    };
    for (const Step& s : steps) {
        press(s.path);
        EXPECT_EQ(selectedName(), s.expect) << s.path;
    }
    press("<Keyboard>/enter");
    press("<Gamepad>/buttonSouth");
    // One click from Enter and one from the gamepad button; both submit the current selection.
    EXPECT_EQ(clicks[1], 2);
    EXPECT_EQ(clicks[0] + clicks[2] + clicks[3], 0);
    ASSERT_EQ(eventsOf("ui_click").size(), 2u);
    EXPECT_EQ(eventsOf("ui_click")[0]["path"], "CustomCanvas/Panel/Mid");
}

TEST_F(MenuFixture, AnalogueStickNavigatesOncePerPushAndExplicitNeighboursWin) {
    // By position the neighbour below Top is Mid, so landing on Bottom shows that the explicit
    // link was used.
    top->navigation.selectOnDown = bottom;
    es().setSelectedGameObject(&top->gameObject());
    press("<Keyboard>/downArrow");
    EXPECT_EQ(selectedName(), "Bottom");
    // Stick y points up; holding it past the threshold moves once.
    ControlEvents::publish({"<Gamepad>/leftStick/y", true, 0.9f});
    // This is still the same push. If it counted as a new one, the selection would go on from Mid
    // to Top.
    ControlEvents::publish({"<Gamepad>/leftStick/y", true, 1.0f});
    EXPECT_EQ(selectedName(), "Mid");
    // The stick returns to rest on y before it is pushed along x, so the move to Side comes from a
    // push of its own.
    ControlEvents::publish({"<Gamepad>/leftStick/y", false, 0});
    ControlEvents::publish({"<Gamepad>/leftStick/x", true, 0.8f});
    EXPECT_EQ(selectedName(), "Side");
}

TEST_F(MenuFixture, EverySelectionChangeIsReportedOnce) {
    std::vector<std::string> seen;
    // The second argument is null when the selection is cleared, which the list records as "none".
    es().onSelectionChanged.addListener([&](GameObject*, GameObject* now) { seen.push_back(now ? now->name() : "none"); });
    es().setSelectedGameObject(&top->gameObject());
    es().setSelectedGameObject(&top->gameObject());  // same: no change
    press("<Keyboard>/downArrow");
    es().clearSelection();
    EXPECT_EQ(seen, (std::vector<std::string>{"Top", "Mid", "none"}));
    auto ev = eventsOf("ui_select");
    // One event for each entry in the list above, the clearing included; the repeated selection of
    // Top adds none.
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[1]["path"], "CustomCanvas/Panel/Mid");
    EXPECT_EQ(ev[1]["previous"], "CustomCanvas/Panel/Top");
}

TEST_F(MenuFixture, ClickOnEmptySpaceLosesTheSelectionAndRestoreBringsItBack) {
    es().setSelectedGameObject(&mid->gameObject());
    // No button reaches this point: Side, the furthest to the right, ends at x 1200 and y 400.
    sdl(SDL_MOUSEBUTTONDOWN, px(1500), px(900));
    sdl(SDL_MOUSEBUTTONUP, px(1500), px(900));
    EXPECT_EQ(es().currentSelectedGameObject(), nullptr);
    EXPECT_EQ(es().lastSelectedGameObject(), &mid->gameObject());
    // Restoring reports true only when it brought a selection back, which is why the second call
    // below returns false.
    EXPECT_TRUE(es().restoreSelection());
    EXPECT_EQ(selectedName(), "Mid");
    EXPECT_FALSE(es().restoreSelection());  // nothing lost now

    // A destroyed selection reads as none and is reported.
    world.destroy(&mid->gameObject());
    frame(2);
    EXPECT_EQ(es().currentSelectedGameObject(), nullptr);
    // The lost object no longer exists, so there is nothing to go back to.
    EXPECT_FALSE(es().restoreSelection());
}

TEST_F(MenuFixture, MouseClickPressesAndSelectsOnlyWhenReleasedOverTheButton) {
    sdl(SDL_MOUSEMOTION, px(200), px(140));
    EXPECT_TRUE(top->isHighlighted());
    sdl(SDL_MOUSEBUTTONDOWN, px(200), px(140));
    EXPECT_TRUE(top->isPressed());
    // Selection already follows the press, while the click is counted only on release.
    EXPECT_EQ(selectedName(), "Top");
    sdl(SDL_MOUSEBUTTONUP, px(200), px(140));
    EXPECT_EQ(clicks[0], 1);
    // Pressed on one button and released elsewhere: no click.
    sdl(SDL_MOUSEBUTTONDOWN, px(200), px(340));
    sdl(SDL_MOUSEBUTTONUP, px(1500), px(900));
    EXPECT_EQ(clicks[1], 0);
}

TEST_F(MenuFixture, TouchesHoldButtonsIndependently) {
    top->navigation.mode = NavigationMode::None;  // an on-screen pad button: pressed, never selected
    std::vector<std::string> log;
    top->onPointerDown.addListener([&](int) { log.push_back("top down"); });
    top->onPointerUp.addListener([&](int) { log.push_back("top up"); });
    side->onPointerDown.addListener([&](int) { log.push_back("side down"); });
    side->onPointerUp.addListener([&](int) { log.push_back("side up"); });
    // Finger 1 holds Top and finger 2 holds Side at the same time. Lifting finger 1 must release
    // Top alone, so Side is still pressed afterwards.
    sdl(SDL_FINGERDOWN, px(200), px(140), 1);
    EXPECT_EQ(selectedName(), "none");
    sdl(SDL_FINGERDOWN, px(1000), px(360), 2);
    sdl(SDL_FINGERUP, px(200), px(140), 1);
    EXPECT_TRUE(side->isPressed());
    sdl(SDL_FINGERUP, px(1000), px(360), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"top down", "side down", "top up", "side up"}));
    // Side was selected by finger 2 and stays selected, although Top was clicked as well.
    EXPECT_EQ(selectedName(), "Side");
    EXPECT_EQ(clicks[0], 1);
    EXPECT_EQ(clicks[3], 1);
}

TEST_F(MenuFixture, ButtonThatIsNotInteractableIgnoresClicksSubmitAndNavigation) {
    mid->setInteractable(false);
    frame();
    es().setSelectedGameObject(&top->gameObject());
    press("<Keyboard>/downArrow");
    EXPECT_EQ(selectedName(), "Bottom");  // skipped over

    // Navigation skips Mid, so it is selected directly to give Enter a target. The mouse, press()
    // and the console are then tried in turn, and none of them may add a click.
    es().setSelectedGameObject(&mid->gameObject());
    press("<Keyboard>/enter");
    sdl(SDL_MOUSEBUTTONDOWN, px(200), px(340));
    sdl(SDL_MOUSEBUTTONUP, px(200), px(340));
    EXPECT_FALSE(mid->press());
    EXPECT_EQ(clicks[1], 0);
    EXPECT_FALSE(console.execute("click CustomCanvas/Panel/Mid"));
    EXPECT_FALSE(console.execute("submit"));  // the selection cannot be submitted
    EXPECT_EQ(clicks[1], 0);
    EXPECT_TRUE(eventsOf("ui_click").empty());

    // Greyed by the disabled tint.
    frame();
    EXPECT_EQ(mid->gameObject().getComponent<Image>()->tint(), mid->colors.disabledColor);
}

TEST_F(MenuFixture, ConsoleSelectsReportsAndClicks) {
    EXPECT_TRUE(console.execute("select CustomCanvas/Panel/Side"));
    EXPECT_EQ(selectedName(), "Side");
    // Drops the events of the select command, so that the first reply found below is the answer to
    // "selected".
    events.clear();
    EXPECT_TRUE(console.execute("selected"));
    ASSERT_FALSE(eventsOf("reply").empty());
    EXPECT_EQ(eventsOf("reply")[0]["text"], "CustomCanvas/Panel/Side");
    // A submit goes to the selected Side, whereas click takes a path and presses Top without Top
    // having been selected.
    EXPECT_TRUE(console.execute("submit"));
    EXPECT_TRUE(console.execute("click CustomCanvas/Panel/Top"));
    EXPECT_EQ(clicks[3], 1);
    EXPECT_EQ(clicks[0], 1);
    EXPECT_FALSE(console.execute("click CustomCanvas/Panel/Nothing"));
    EXPECT_FALSE(console.execute("click CustomCanvas/Panel"));  // no button there
    EXPECT_TRUE(console.execute("select none"));
    EXPECT_EQ(es().currentSelectedGameObject(), nullptr);
}

TEST_F(MenuFixture, HeldArrowRepeatsAfterADelay) {
    es().setSelectedGameObject(&top->gameObject());
    // Only the press is published and the release waits until the end, so the key counts as held
    // through the frames between.
    ControlEvents::publish({"<Keyboard>/downArrow", true, 1});
    EXPECT_EQ(selectedName(), "Mid");
    frame(20);  // 0.33 s: still the first move only
    EXPECT_EQ(selectedName(), "Mid");
    frame(20);  // past 0.5 s: repeats
    // After 40 frames, about 0.67 s, the delay has passed. Bottom is the end of the column, so
    // further repeats would change nothing and the test does not depend on the repeat rate.
    EXPECT_EQ(selectedName(), "Bottom");
    ControlEvents::publish({"<Keyboard>/downArrow", false, 0});
}

TEST_F(MenuFixture, OpenConsoleWindowTakesPressesOnItsPanel) {
    press("<Keyboard>/backquote");
    ASSERT_TRUE(ui->consoleWindow()->isOpen());
    // Guards the test's own premise: the point pressed, about 93 pixels down, must lie under the
    // console panel, or the missing click would prove nothing.
    ASSERT_LT(px(140), ConsoleWindow::panelHeight(720));
    sdl(SDL_MOUSEBUTTONDOWN, px(200), px(140));
    sdl(SDL_MOUSEBUTTONUP, px(200), px(140));
    EXPECT_EQ(clicks[0], 0);
    press("<Keyboard>/backquote");
    // The same press at the same point now reaches Top, so it was the open panel that held it back
    // before.
    sdl(SDL_MOUSEBUTTONDOWN, px(200), px(140));
    sdl(SDL_MOUSEBUTTONUP, px(200), px(140));
    EXPECT_EQ(clicks[0], 1);
}
