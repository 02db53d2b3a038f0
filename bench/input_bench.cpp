// An input event to its action callback: the delivery path of every press and
// release (queue, control state, every live action set, the ControlEvents bus).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/console/console.h"
#include "engine/core/control_events.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui_system.h"
#include "game/chair/ChairControl.h"

using namespace tp;
using tetrapod::ChairControl;

namespace {

// A course scene's worth of action sets: the chair controller's with its map
// on, the level controller's menu map on, and idle ones of other consumers;
// plus one bus listener standing in for the widgets.
struct Scene {
    std::vector<std::unique_ptr<ChairControl>> sets;
    int listener = 0;
    long calls = 0;
    explicit Scene(int count) {
        Input::reset();
        for (int i = 0; i < count; ++i) sets.push_back(std::make_unique<ChairControl>());
        sets[0]->Chair.Enable();
        if (count > 1) sets[1]->Menu.Enable();
        auto& lff = sets[0]->Chair.LFF();
        lff.onPerformed([this](const InputCallbackContext&) { ++calls; });
        lff.onCancelled([this](const InputCallbackContext&) { ++calls; });
        listener = ControlEvents::addListener([](const ControlEvent&) {});
    }
    ~Scene() {
        ControlEvents::removeListener(listener);
        Input::reset();
    }
};

}  // namespace

// One queued key event delivered by the frame's update, through to the handler.
static void BM_KeyEventToCallback(benchmark::State& state) {
    // The runtime's wiring: each key press asks the widgets whether they hold the keyboard.
    Log::setPrintToStderr(false);
    World world;
    Console console(world);
    installInput(world, console);
    UiSystem::install(world, nullptr);
    Scene scene(int(state.range(0)));
    ControlId w = ControlPaths::find("<Keyboard>/w");
    double now = 0;
    bool down = true;
    for (auto _ : state) {
        Input::queueControl(w, down, kSourceKeyboard);
        Input::update(now += 0.016);
        down = !down;
    }
    if (scene.calls != long(state.iterations())) state.SkipWithError("a callback was missed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyEventToCallback)->Arg(1)->Arg(7)->Arg(20);

// A button of a game controller through SDL: the virtual device's state change,
// SDL's joystick and controller layers, the event pump, delivery, the handler.
static void BM_GamepadEventToCallback(benchmark::State& state) {
    Log::setPrintToStderr(false);
    World world;
    Console console(world);
    InputSystem* sys = installInput(world, console);
    int slot = sys->attachVirtualGamepad();
    sys->pumpEvents();
    if (slot < 0 || sys->gamepadCount() != 1) {
        state.SkipWithError("no virtual gamepad");
        return;
    }
    Scene scene(7);
    std::string error;
    float value = 1;
    for (auto _ : state) {
        sys->setVirtualControl(slot, "leftShoulder", value, error);  // LFF's gamepad binding
        sys->pumpEvents();
        Input::update(0);
        value = 1 - value;
    }
    if (scene.calls != long(state.iterations())) state.SkipWithError("a callback was missed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GamepadEventToCallback);

// Creating an action set: what each consumer pays once when it is created.
static void BM_ChairControlCreate(benchmark::State& state) {
    for (auto _ : state) {
        ChairControl c;
        benchmark::DoNotOptimize(&c);
    }
}
BENCHMARK(BM_ChairControlCreate);
