// The runtime hands queued platform events (through its event pump) and device
// controls to the widget system of its world.
#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/control_events.h"
#include "engine/input/input.h"
#include "engine/platform/runtime.h"
#include "engine/ui/ui.h"

using namespace tp;

TEST(UiRuntimeTest, PumpedTextAndControlsReachAFieldInTheRuntimesWorld) {
    RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    Runtime rt(o);
    UiSystem* ui = UiSystem::of(rt.world());
    ASSERT_NE(ui, nullptr);

    World& w = rt.world();
    GameObject* c = w.createObject("UI");
    c->addComponent<Canvas>();
    GameObject* f = w.createObject("Name", c);
    rectOf(*f).place({0.5f, 0.5f}, {0, 0}, {600, 80});
    auto* field = f->addComponent<InputField>();
    rt.runOneFrame();
    ASSERT_TRUE(rt.console().execute("select UI/Name"));
    ASSERT_TRUE(rt.console().execute("submit"));
    EXPECT_TRUE(field->isFocused());

    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "名字");
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    rt.runOneFrame();  // polls the platform queue
    EXPECT_EQ(field->text(), "名字");
    ControlEvents::publish({"<Keyboard>/enter", true, 1});
    EXPECT_EQ(field->text(), "名字");
    EXPECT_FALSE(field->isFocused());

    // The console key, pumped as the platform sends it (key, then its typed
    // character), opens the console once and types nothing into the field.
    field->activateInputField();
    ASSERT_TRUE(field->isFocused());
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.scancode = SDL_SCANCODE_GRAVE;
    k.key.keysym.sym = SDLK_BACKQUOTE;
    ASSERT_EQ(SDL_PushEvent(&k), 1);
    std::strcpy(e.text.text, "`");
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    rt.runOneFrame();
    EXPECT_TRUE(ui->consoleWindow()->isOpen());
    EXPECT_TRUE(ui->keyboardCaptured());
    EXPECT_EQ(field->text(), "名字");
    EXPECT_EQ(ui->consoleWindow()->inputLine(), "");
}

// A mouse press that a widget takes is not the game's: the game's controls
// never see the left button held (an action bound to it stays quiet), while
// a press beside every widget reaches them as before.
TEST(UiRuntimeTest, AMousePressOnAWidgetDoesNotReachTheGamesControls) {
    RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    Runtime rt(o);
    World& w = rt.world();
    GameObject* c = w.createObject("UI");
    c->addComponent<Canvas>();
    GameObject* b = w.createObject("Pad", c);
    rectOf(*b).place({0.5f, 0.5f}, {0, 0}, {200, 200});
    b->addComponent<Image>();
    auto* button = b->addComponent<Button>();
    int clicks = 0;
    button->onClick.addListener([&] { ++clicks; });
    rt.runOneFrame();
    const UiRect& r = b->getComponent<RectTransform>()->screenRect();
    ASSERT_GT(r.w, 0);

    auto mouse = [&](bool down, float x, float y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = int(x);
        e.button.y = int(y);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    for (int round = 0; round < 2; ++round) {  // twice: nothing is left over from the first
        SCOPED_TRACE(round);
        mouse(true, cx, cy);
        rt.runOneFrame();
        EXPECT_TRUE(button->isPressed());
        EXPECT_FALSE(Input::isPressed("<Mouse>/leftButton")) << "the widget took the press";
        mouse(false, cx, cy);
        rt.runOneFrame();
        EXPECT_EQ(clicks, round + 1);

        mouse(true, 2, 2);  // beside the pad
        rt.runOneFrame();
        EXPECT_TRUE(Input::isPressed("<Mouse>/leftButton"));
        mouse(false, 2, 2);
        rt.runOneFrame();
        EXPECT_FALSE(Input::isPressed("<Mouse>/leftButton"));
    }
    // Pressed and let go within one frame: still the widget's.
    mouse(true, cx, cy);
    mouse(false, cx, cy);
    mouse(true, 2, 2);
    rt.runOneFrame();
    EXPECT_EQ(clicks, 3);
    EXPECT_TRUE(Input::isPressed("<Mouse>/leftButton")) << "the press beside it still counts";
}
