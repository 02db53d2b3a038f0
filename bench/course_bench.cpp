// The course's level flow, headless, each beside its baseline in one run:
// loading the "Levels" scene (every course level built, one shown, the chair
// spawned, its first frame run) against loading the Sandbox the same way; a
// level change (setnewLevel: every level hidden, the level's loose objects
// and save points reset, the display texts set) against only hiding and
// showing the level object; and a course frame of a chair walking a trot
// with the timer running against the same frame with the controller off.
// Then on each course level as laid out: a change to it (setnewLevel) and a
// fixed step (0.02 s) of the level shown with the chair trotting from its
// start pad among the level's movers and loose objects.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "engine/console/console.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/runtime.h"
#include "game/content/course/CourseScene.h"
#include "game/content/sandbox/Sandbox.h"
#include "game/course/LevelControl.h"
#include "game/game_setup.h"
#include "game/menu/PlayerDataControl.h"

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

// The course loaded at `level` with its first frame run.
tetrapod::LevelControl& courseAt(tp::Runtime& rt, int level) {
    tetrapod::PlayerDataControl::setSelectedLevel(level);
    rt.world().loadSceneNow(tetrapod::CourseScene::kSceneName);
    rt.world().runFrame(kFrame);
    return *tetrapod::LevelControl::Instance;
}

void levelArgs(benchmark::internal::Benchmark* b) {
    for (int lv = 0; lv < tetrapod::LevelControl::kMaxLevels; ++lv) b->Arg(lv);
}

void BM_ChangeToLevel(benchmark::State& state) {
    tp::Runtime rt(headless());
    tetrapod::registerGame(rt);
    const int level = int(state.range(0));
    tetrapod::LevelControl& lc = courseAt(rt, level);
    for (auto _ : state) lc.setnewLevel(level);
    state.SetLabel(lc.Levels[size_t(level)]->name());
}
BENCHMARK(BM_ChangeToLevel)->ArgName("level")->Apply(levelArgs)->Unit(benchmark::kMicrosecond);

void BM_LevelStep(benchmark::State& state) {
    tp::Runtime rt(headless());
    tetrapod::registerGame(rt);
    const int level = int(state.range(0));
    tp::World& world = rt.world();
    courseAt(rt, level);
    const float step = tp::Time::fixedDeltaTime();
    const std::array<const char*, 2> pairA = {"<Keyboard>/q", "<Keyboard>/e"};
    const std::array<const char*, 2> pairB = {"<Keyboard>/w", "<Keyboard>/r"};
    long n = 0;
    for (auto _ : state) {
        if (n % 10 == 0) {  // a pose every 0.2 s
            const bool a = (n / 10) % 2 == 0;
            for (const char* k : pairA) tp::Input::queueControl(k, a, tp::kSourceKeyboard);
            for (const char* k : pairB) tp::Input::queueControl(k, !a, tp::kSourceKeyboard);
        }
        world.runFrame(step);
        if (++n % 1500 == 0) {  // 30 s: back to the start pad before the chair walks off
            state.PauseTiming();
            courseAt(rt, level);
            state.ResumeTiming();
        }
    }
    state.SetLabel("Level" + std::to_string(level));
}
BENCHMARK(BM_LevelStep)->ArgName("level")->Apply(levelArgs)->Unit(benchmark::kMicrosecond);

}  // namespace
