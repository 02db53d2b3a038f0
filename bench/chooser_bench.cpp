// The course's chair chooser, headless: opening it from the paused in-level
// menu (the overlay, the stand and seven display chairs built, its first
// frame run) and cancelling back (everything destroyed), against opening and
// closing the in-level menu alone; and a frame with the chooser open (the
// stand turning) against a paused frame without it.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/platform/runtime.h"
#include "game/content/course/CourseScene.h"
#include "game/course/ChangeChairControl.h"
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

struct Course {
    tp::Runtime rt{headless()};
    tp::World& world = rt.world();
    tetrapod::LevelControl* lc = nullptr;
    Course() {
        tetrapod::registerGame(rt);
        world.loadSceneNow(tetrapod::CourseScene::kSceneName);
        world.runFrame(kFrame);
        lc = tetrapod::LevelControl::Instance.get();
        lc->UITrigger();  // paused, the menu up
        world.runFrame(kFrame);
    }
    tetrapod::ChangeChairControl* chooser() {
        tp::GameObject* obj = lc->ccmcurrent.get();
        return obj ? obj->getComponent<tetrapod::ChangeChairControl>() : nullptr;
    }
};

void BM_ChooserOpenAndCancel(benchmark::State& state) {
    Course c;
    for (auto _ : state) {
        if (state.range(0)) {
            c.lc->ChangeChairM();
            c.world.runFrame(kFrame);
            c.chooser()->Cancel();
        } else {
            c.lc->UITrigger();
            c.world.runFrame(kFrame);
            c.lc->UITrigger();
        }
        c.world.runFrame(kFrame);
    }
    state.SetLabel(state.range(0) ? "chooser opened and cancelled" : "menu closed and opened (baseline)");
}
BENCHMARK(BM_ChooserOpenAndCancel)->ArgName("chooser")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
    ->Repetitions(3)->ReportAggregatesOnly(true);

void BM_PausedFrame(benchmark::State& state) {
    Course c;
    if (state.range(0)) {
        c.lc->ChangeChairM();
        c.world.runFrame(kFrame);
    }
    for (auto _ : state) c.world.runFrame(kFrame);
    state.SetLabel(state.range(0) ? "chooser open, stand turning" : "menu open (baseline)");
}
BENCHMARK(BM_PausedFrame)->ArgName("chooser")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
