// The course's level flow, headless, each beside its baseline in one run:
// loading the "Levels" scene (every course level built, one shown, the chair
// spawned, its first frame run) against loading the Sandbox the same way; a
// level change (setnewLevel: every level hidden, the level's loose objects
// and save points reset, the display texts set) against only hiding and
// showing the level object; and a course frame of a chair walking a trot
// with the timer running against the same frame with the controller off.
#include <benchmark/benchmark.h>

#include <array>

#include "engine/console/console.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/runtime.h"
#include "game/content/course/CourseScene.h"
#include "game/content/sandbox/Sandbox.h"
#include "game/course/LevelControl.h"
#include "game/game_setup.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

tp::RuntimeOptions headless() {
    tp::RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    return o;
}

void BM_SceneLoad(benchmark::State& state) {
    const char* scene = state.range(0) ? tetrapod::CourseScene::kSceneName : tetrapod::Sandbox::kSceneName;
    tp::Runtime rt(headless());
    tetrapod::registerGame(rt);
    tp::World& world = rt.world();
    for (auto _ : state) {
        world.loadSceneNow(scene);
        world.runFrame(kFrame);
    }
    state.SetLabel(state.range(0) ? "Levels" : "Sandbox (baseline)");
}
BENCHMARK(BM_SceneLoad)->ArgName("course")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_LevelChange(benchmark::State& state) {
    tp::Runtime rt(headless());
    tetrapod::registerGame(rt);
    tp::World& world = rt.world();
    world.loadSceneNow(tetrapod::CourseScene::kSceneName);
    world.runFrame(kFrame);
    tetrapod::LevelControl& lc = *tetrapod::LevelControl::Instance;
    tp::GameObject& shown = *lc.Levels[0];
    for (auto _ : state) {
        if (state.range(0)) {
            lc.setnewLevel(0);
        } else {
            shown.hide();
            shown.show();
        }
    }
    state.SetLabel(state.range(0) ? "setnewLevel" : "hide and show (baseline)");
}
BENCHMARK(BM_LevelChange)->ArgName("flow")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_CourseFrame(benchmark::State& state) {
    tp::Runtime rt(headless());
    tetrapod::registerGame(rt);
    tp::World& world = rt.world();
    world.loadSceneNow(tetrapod::CourseScene::kSceneName);
    world.runFrame(kFrame);
    tetrapod::LevelControl& lc = *tetrapod::LevelControl::Instance;
    if (!state.range(0)) lc.setEnabled(false);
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
        if (frame % 600 == 0) {  // back to the start before the strip ends
            state.PauseTiming();
            world.loadSceneNow(tetrapod::CourseScene::kSceneName);
            world.runFrame(kFrame);
            if (!state.range(0)) tetrapod::LevelControl::Instance->setEnabled(false);
            state.ResumeTiming();
        }
    }
    state.SetLabel(state.range(0) ? "with the level controller" : "controller off (baseline)");
}
BENCHMARK(BM_CourseFrame)->ArgName("flow")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
