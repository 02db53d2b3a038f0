// Start-up costs: the whole headless game from process start to its first
// frame, the same start-up inside one process, and the font files' load, each
// next to a baseline measured in the same run.
#include <benchmark/benchmark.h>
#include <stb/stb_truetype.h>

#include <string>
#include <vector>

#include "bench/game_process.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/platform/runtime.h"
#include "engine/ui/font.h"
#include "game/game_setup.h"

namespace {

// `tetrapod --headless --frames 1 --scene Sandbox`: process start, the runtime
// and the game, the Sandbox scene and its first frame, then exit. The baseline is the same
// binary printing its version (process start and library loading only), so
// the difference is the start-up itself whatever the machine's load.
void BM_HeadlessProcessFirstFrame(benchmark::State& state) {
    const bool baseline = state.range(0) == 0;
    const std::vector<std::string> args =
        baseline ? std::vector<std::string>{"--version"} : std::vector<std::string>{"--headless", "--frames", "1", "--quiet", "--scene", "Sandbox"};
    for (auto _ : state)
        if (!bench::runGame(args)) state.SkipWithError("the game did not run");
    state.SetLabel(baseline ? "baseline: process start only" : "start-up to the first frame");
}
BENCHMARK(BM_HeadlessProcessFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The runtime, the game and the first frame inside this process (fonts and
// glyphs stay loaded after the first iteration, so this is the start-up
// without the font files).
void BM_HeadlessRuntimeFirstFrame(benchmark::State& state) {
    tp::Log::setPrintToStderr(false);
    for (auto _ : state) {
        tp::RuntimeOptions options;
        options.headless = true;
        options.frames = 1;
        options.quietLog = true;
        tp::Runtime runtime(options);
        tetrapod::registerGame(runtime);
        benchmark::DoNotOptimize(runtime.run());
    }
}
BENCHMARK(BM_HeadlessRuntimeFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// What loading a face does after getting the file's bytes: find every face of
// the collection and read its family name.
size_t probeFaces(const uint8_t* bytes) {
    size_t found = 0;
    const int count = stbtt_GetNumberOfFonts(bytes);
    for (int i = 0; i < count; ++i) {
        stbtt_fontinfo info;
        if (!stbtt_InitFont(&info, bytes, stbtt_GetFontOffsetForIndex(bytes, i))) continue;
        int len = 0;
        if (stbtt_GetFontNameString(&info, &len, STBTT_PLATFORM_ID_MICROSOFT, STBTT_MS_EID_UNICODE_BMP,
                                    STBTT_MS_LANG_ENGLISH, 1))
            found += size_t(len);
    }
    return found;
}

// The interface font's two files (DejaVu Sans, the 19.5 MB Noto Sans CJK
// collection) as the engine loads them now: mapped, never copied. The
// baseline is the earlier way: read the whole file into a string, then copy
// it into the buffer the faces kept.
void BM_FontFilesLoad(benchmark::State& state) {
    const bool baseline = state.range(0) == 0;
    const std::string files[] = {tp::FontFaceRef::dejaVuSans().file, tp::FontFaceRef::notoSansCjkSc().file};
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& f : files) {
            if (baseline) {
                auto text = tp::readFile(f, 128u << 20);
                if (!text) return state.SkipWithError("font file missing");
                auto kept = std::make_shared<std::vector<uint8_t>>(text->begin(), text->end());
                benchmark::DoNotOptimize(probeFaces(kept->data()));
                bytes += kept->size();
            } else {
                auto mapped = tp::FileBytes::open(f, nullptr, 128u << 20);
                if (!mapped) return state.SkipWithError("font file missing");
                benchmark::DoNotOptimize(probeFaces(mapped->data()));
                bytes += mapped->size();
            }
        }
    }
    state.SetBytesProcessed(int64_t(bytes));
    state.SetLabel(baseline ? "baseline: read and copy" : "mapped");
}
BENCHMARK(BM_FontFilesLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
