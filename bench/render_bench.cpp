// The Showcase scene drawn at 1280 x 720 through the real window and OpenGL
// (Mesa llvmpipe under Xvfb here), per quality level. Run with
//   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" bench_render
// Counters: fps, draw calls and scene objects of the last frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/application.h"
#include "engine/platform/runtime.h"
#include "engine/render/render_system.h"
#include "samples/samples.h"

using namespace tp;

namespace {

Runtime& runtime() {
    static std::unique_ptr<Runtime> rt = [] {
        RuntimeOptions o;
        o.quietLog = true;
        auto r = std::make_unique<Runtime>(o);
        registerSamples(r->world());
        r->world().loadSceneNow("Showcase");
        return r;
    }();
    return *rt;
}

void BM_ShowcaseFrame(benchmark::State& state) {
    Runtime& rt = runtime();
    RenderSystem* rs = rt.world().system<RenderSystem>();
    if (!rs || !rs->hasDisplay()) {
        state.SkipWithError("no OpenGL display");
        return;
    }
    QualitySettings::setLevel(int(state.range(0)));
    for (int i = 0; i < 10; ++i) rt.runOneFrame();  // shader compilation, target set-up
    for (auto _ : state) rt.runOneFrame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = rs->stats().drawCalls;
    state.counters["objects"] = rs->stats().objects;
    state.counters["shadow"] = rs->stats().shadowMapSize;
    state.counters["msaa"] = rs->stats().msaaSamples;
}
BENCHMARK(BM_ShowcaseFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
