// The Sandbox's interface per frame: a headless Sandbox frame with a chair
// walking a trot (diagonal pairs swapped every quarter second), with the
// interface (key help from the live bindings, read-out, challenge labels, the
// timed line, the reset action) against the same scene with it switched off,
// side by side in one run.
#include <benchmark/benchmark.h>

#include <array>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/runtime.h"
#include "game/content/sandbox/LineCrossing.h"
#include "game/content/sandbox/Sandbox.h"
#include "game/content/sandbox/SandboxReset.h"
#include "game/game_setup.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_SandboxFrame(benchmark::State& state) {
    const bool hud = state.range(0) != 0;
    tp::RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    tp::Runtime rt(o);
    tetrapod::registerGame(rt);
    rt.console().execute("load Sandbox");
    tp::World& world = rt.world();
    if (!hud) {
        world.findRoot("HelpCanvas")->setActive(false);
        world.findRoot(tetrapod::SandboxReset::kObjectName)->setActive(false);
        world.findRoot("Line")->getComponent<tetrapod::LineCrossing>()->setEnabled(false);
    }
    const std::array<const char*, 2> pairA = {"<Keyboard>/q", "<Keyboard>/e"};
    const std::array<const char*, 2> pairB = {"<Keyboard>/w", "<Keyboard>/r"};
    long frame = 0;
    for (auto _ : state) {
        if (frame % 15 == 0) {
            const bool a = (frame / 15) % 2 == 0;
            for (const char* k : pairA) tp::Input::queueControl(k, a, tp::kSourceKeyboard);
            for (const char* k : pairB) tp::Input::queueControl(k, !a, tp::kSourceKeyboard);
        }
        world.runFrame(kFrame);
        ++frame;
        if (frame % 1200 == 0) {  // back to the start before the walls, as a player would
            state.PauseTiming();
            rt.console().execute("reset");
            state.ResumeTiming();
        }
    }
    tetrapod::Sandbox::chairType = 0;
}
BENCHMARK(BM_SandboxFrame)->ArgName("hud")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
