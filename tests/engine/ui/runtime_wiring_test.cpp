// The runtime hands queued platform events (through its event pump) and device
// controls to the widget system of its world.
#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/control_events.h"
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
