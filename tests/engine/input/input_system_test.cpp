// The module in a headless runtime: console commands, events, axes, and a
// virtual game controller driven through SDL's own controller path.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/control_events.h"
#include "engine/core/event_stream.h"
#include "engine/input/input_system.h"
#include "engine/events/event_pump.h"
#include "engine/platform/runtime.h"
#include "engine/ui/console_window.h"
#include "engine/ui/ui_system.h"
#include "input_fixture.h"

using namespace tp;
using namespace inputtest;

namespace {

// Runs the input module inside a headless Runtime and watches it from two sides: rec collects the
// action callbacks, events the lines of the event stream. Tests mostly act through console
// commands, and changes coming from devices need a "frames 1" before they show.
struct RuntimeTest : ::testing::Test {
    void SetUp() override {
        RuntimeOptions o;
        o.headless = true;
        o.quietLog = true;
        runtime = std::make_unique<Runtime>(o);
        asset = InputActionAsset::fromJson(kDoc);
        asset->Enable();
        rec.attach(*asset);
        // Each line is parsed as JSON, and those whose event name begins with "action_" are kept
        // as "event Map/Action".
        sink = EventStream::addSink([this](const std::string& line) {
            auto j = nlohmann::json::parse(line);
            std::string ev = j["event"];
            if (ev.rfind("action_", 0) == 0) events.push_back(ev + " " + j["map"].get<std::string>() + "/" + j["action"].get<std::string>());
        });
    }
    void TearDown() override {
        // The sink captures this fixture, so it goes first; the asset is then released while the
        // runtime still exists.
        EventStream::removeSink(sink);
        asset.reset();
        runtime.reset();
    }
    bool run(const std::string& line) { return runtime->console().execute(line); }
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<InputActionAsset> asset;
    Recorder rec;
    std::vector<std::string> events;
    int sink = 0;
};

}  // namespace

TEST_F(RuntimeTest, ConsolePressesReachActionsAndTheEventStream) {
    EXPECT_TRUE(run("press Play/Jump"));  // the keyboard binding is preferred
    EXPECT_TRUE(Input::isPressed("<Keyboard>/space"));
    // Releasing by path checks which control the command above chose: the space key, although the
    // gamepad binding b1 comes first in the document.
    EXPECT_TRUE(run("release <Keyboard>/space"));
    // Press and release in a single command. Console input acts at once, so no frame is needed
    // before the checks.
    EXPECT_TRUE(run("tap <Mouse>/leftButton"));
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"Jump+", "Jump-", "Fire+", "Fire-"}));
    EXPECT_EQ(events, (std::vector<std::string>{"action_performed Play/Jump", "action_cancelled Play/Jump",
                                                "action_performed Play/Fire", "action_cancelled Play/Fire"}));
    // In order: an unknown key, an unknown action, a name without a device, a missing argument and
    // an unknown subcommand. Each must make execute() return false.
    for (const char* bad : {"press <Keyboard>/nokey", "press Play/Duck", "press q", "release", "gamepad wiggle"})
        EXPECT_FALSE(run(bad)) << bad;
}

TEST_F(RuntimeTest, VirtualGamepadDrivesActionsThroughSdl) {
    auto* sys = runtime->world().system<InputSystem>();
    ASSERT_NE(sys, nullptr);
    ASSERT_TRUE(run("gamepad attach"));
    EXPECT_EQ(sys->gamepadCount(), 1) << "opened through the controller hot-plug event";
    ASSERT_TRUE(run("gamepad press buttonSouth"));
    EXPECT_TRUE(rec.take().empty()) << "device events arrive with the next frame";
    ASSERT_TRUE(run("frames 1"));
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"Jump+"}));

    // Composite from real d-pad buttons; the trigger is an axis with a press point.
    ASSERT_TRUE(run("gamepad press dpad/right"));
    // Both d-pad buttons arrive in the same frame, so their order must survive: the modifier
    // first, then the button, or the composite would not fire.
    ASSERT_TRUE(run("gamepad press dpad/down"));
    ASSERT_TRUE(run("gamepad axis leftTrigger 0.8"));
    ASSERT_TRUE(run("frames 1"));
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"Combo+"}));
    EXPECT_TRUE(Input::isPressed("<Gamepad>/leftTrigger"));

    // Pressing a trigger as a button pulls it all the way; releasing lets it rest.
    ASSERT_TRUE(run("gamepad press rightTrigger"));
    ASSERT_TRUE(run("frames 1"));
    EXPECT_TRUE(Input::isPressed("<Gamepad>/rightTrigger"));
    // A trigger pressed as a button reads the full 1.0, not just a value past the press point.
    EXPECT_FLOAT_EQ(Input::value(ControlPaths::find("<Gamepad>/rightTrigger")), 1.f);
    ASSERT_TRUE(run("gamepad release rightTrigger"));
    ASSERT_TRUE(run("frames 1"));
    EXPECT_FALSE(Input::isPressed("<Gamepad>/rightTrigger"));

    ASSERT_TRUE(run("gamepad axis leftStick/x -1"));
    ASSERT_TRUE(run("frames 1"));
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), -1.f);
    // The stick's axis also acts as direction buttons, so x at -1 counts as "left" being pressed.
    EXPECT_TRUE(Input::isPressed("<Gamepad>/leftStick/left"));

    // Unplugging releases everything it held.
    ASSERT_TRUE(run("gamepad detach"));
    ASSERT_TRUE(run("frames 1"));
    EXPECT_EQ(sys->gamepadCount(), 0);
    // The south button and both d-pad buttons were never released, so the detach itself has to
    // produce these cancels.
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"Jump-", "Combo-"}));
    EXPECT_FALSE(Input::isPressed("<Gamepad>/leftTrigger"));
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0.f);
}

TEST_F(RuntimeTest, AxesForTheCamera) {
    ASSERT_TRUE(run("mouse move 30 -10"));
    ASSERT_TRUE(run("frames 1"));
    // Movement is scaled by 0.1: 30 gives 3, and -10 gives 1 once the vertical sign is turned
    // round.
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 3.f);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse Y"), 1.f) << "up is positive";
    ASSERT_TRUE(run("frames 1"));
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 0.f) << "a delta lasts one frame";

    ASSERT_TRUE(run("press <Keyboard>/d"));
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1.f);
    // D is still held, so +1 and -1 add up to 0; the later key does not win.
    ASSERT_TRUE(run("press <Keyboard>/leftArrow"));
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0.f);
    ASSERT_TRUE(run("press <Keyboard>/upArrow"));
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 1.f);
    EXPECT_TRUE(run("axis Horizontal"));
    EXPECT_FALSE(run("axis Sideways"));
}

namespace {
// Builds an SDL event and sends it through the same dispatch as a real one. Key events use the
// scancode, other types the mouse button.
void platformEvent(Uint32 type, SDL_Scancode sc, Uint8 mouseButton = 0) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so just the part that belongs to the event type may be filled in.
    if (type == SDL_KEYDOWN || type == SDL_KEYUP) e.key.keysym.scancode = sc;
    else e.button.button = mouseButton;
    EventPump::dispatch(e);
}
}  // namespace

// Typing into the open console window is not game input: the keyboard's
// presses reach the widgets (the bus) but no action; other devices still do.
TEST_F(RuntimeTest, KeysTypedIntoTheConsoleWindowReachNoAction) {
    auto* ui = runtime->world().system<UiSystem>();
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(ui->consoleWindow(), nullptr);
    std::vector<std::string> bus;
    int listener = ControlEvents::addListener(
        [&](const ControlEvent& e) { bus.push_back(e.path + (e.pressed ? "+" : "-")); });

    platformEvent(SDL_KEYDOWN, SDL_SCANCODE_Q);  // held before the window opens
    ASSERT_TRUE(run("frames 1"));
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"Held+"}));
    ui->consoleWindow()->setOpen(true);
    ASSERT_TRUE(ui->keyboardCaptured());
    // Drops the Q press, leaving the list with what happens while the window is open.
    bus.clear();

    platformEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    platformEvent(SDL_MOUSEBUTTONDOWN, SDL_SCANCODE_UNKNOWN, SDL_BUTTON_LEFT);
    platformEvent(SDL_KEYUP, SDL_SCANCODE_Q);  // its release still ends the action
    ASSERT_TRUE(run("frames 1"));
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"Fire+", "Held-"}));
    // The bus has seen this key go down, yet the game's own state must not count it as pressed.
    EXPECT_FALSE(Input::isPressed("<Keyboard>/space"));
    EXPECT_EQ(bus, (std::vector<std::string>{"<Keyboard>/space+", "<Mouse>/leftButton+", "<Keyboard>/q-"}));

    // A key typed while open and let go after closing stays out of the game.
    ui->consoleWindow()->setOpen(false);
    // The press was withheld from the game, so its release must be too, even though the window is
    // closed by now.
    platformEvent(SDL_KEYUP, SDL_SCANCODE_SPACE);
    ASSERT_TRUE(run("frames 1"));
    EXPECT_TRUE(rec.take().empty());
    EXPECT_EQ(bus.back(), "<Keyboard>/space-") << "the widgets see the release that matches the press";
    // The withholding ended with that release, and the same key works again at its next press.
    platformEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    ASSERT_TRUE(run("frames 1"));
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"Jump+"}));

    // Console commands are automation, not typing: they act while it is open.
    ui->consoleWindow()->setOpen(true);
    ASSERT_TRUE(run("tap Play/Held"));
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"Held+", "Held-"}));
    // The listener refers to the local list and must not outlive it.
    ControlEvents::removeListener(listener);
}
