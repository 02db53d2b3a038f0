// Audio costs: mixing many voices, short-lived sound players, and
// synthesising the game's clips.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/mixer.h"
#include "engine/audio/one_shot_players.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/content/audio/MusicComposer.h"
#include "game/content/audio/Synth.h"

namespace {

tp::ClipPtr tone(float hz, int rate, int channels) {
    std::vector<float> s(size_t(2 * rate * channels));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.05f * std::sin(float(2 * M_PI) * hz * float(i / size_t(channels)) / float(rate));
    return tp::AudioClip::fromSamples("tone", std::move(s), channels, rate);
}

// One second of 48 kHz output from N looping voices at assorted pitches, in
// the callback's block size. The budget is 50 ms per second (5 % of a core).
void BM_Mix1s(benchmark::State& state) {
    const int voices = int(state.range(0));
    tp::Mixer mixer;
    for (int v = 0; v < voices; ++v) {
        auto clip = tone(200.0f + 31.0f * float(v), v % 2 ? 44100 : 48000, v % 3 == 0 ? 2 : 1);
        mixer.start(clip, {0.5f, 0.75f + 0.02f * float(v), true});
    }
    std::vector<float> block(1024 * 2);
    for (auto _ : state) {
        for (int done = 0; done < tp::Mixer::kOutputRate; done += 1024) mixer.mix(block.data(), 1024);
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(BM_Mix1s)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

// One second of frames (60 Hz) of a headless world in which 32 parts knock
// (one-shot players made, played and removed after their 0.12 s clip) every
// 0.1 s, beside the same world and frames with no knocks.
void BM_OneShotKnocks(benchmark::State& state) {
    const bool knocks = state.range(0) != 0;
    struct Part : tp::Component {
        tp::OneShotPlayers shots;
    };
    tp::World world;
    world.addSystem(std::make_unique<tp::AudioSystem>(true));
    std::vector<Part*> parts;
    for (int i = 0; i < 32; ++i) parts.push_back(world.createObject("Leg" + std::to_string(i))->addComponent<Part>());
    const tp::ClipPtr knock = tone(300, 48000, 1);
    const tp::ClipPtr clip = tp::AudioClip::fromSamples(
        "knock", std::vector<float>(knock->samples().begin(), knock->samples().begin() + 5760), 1, 48000);
    size_t played = 0;
    for (auto _ : state) {
        for (int f = 0; f < 60; ++f) {
            if (knocks && f % 6 == 0)
                for (Part* p : parts) played += p->shots.play(*p, clip, 0.5f) != nullptr;
            world.runFrame(1.0f / 60);
        }
    }
    state.counters["sounds"] = benchmark::Counter(double(played), benchmark::Counter::kAvgIterations);
    state.counters["live"] = double(parts[0]->shots.size());
    state.SetLabel(knocks ? "32 parts knocking" : "baseline: no knocks");
}
BENCHMARK(BM_OneShotKnocks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Rendering one whole music track (done once, on first use).
void BM_RenderMusicTrack(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tetrapod::MusicComposer::render(int(state.range(0))));
}
BENCHMARK(BM_RenderMusicTrack)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

// Preparing a track to stream: the one pass that finds its level and tail.
void BM_PrepareMusicStream(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tetrapod::MusicComposer::stream(int(state.range(0))));
}
BENCHMARK(BM_PrepareMusicStream)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

// Playing a streamed track: how many times faster than real time the feeder
// renders it (the "x_realtime" counter), read through a cursor as a voice reads it.
void BM_StreamMusicTrack(benchmark::State& state) {
    tp::ClipPtr clip = tetrapod::MusicComposer::stream(int(state.range(0)));
    std::vector<float> out(clip->frames());
    double music = 0;
    for (auto _ : state) {
        auto cursor = clip->openStream(0);
        if (!cursor->read(0, out.size(), out.data())) state.SkipWithError("the stream stalled");
        benchmark::DoNotOptimize(out.data());
        music += clip->length();
    }
    state.counters["x_realtime"] = benchmark::Counter(music, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StreamMusicTrack)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Ten seconds of one pad note: the synthesiser's inner loop.
void BM_SynthPadNote(benchmark::State& state) {
    std::vector<float> out(size_t(11 * 44100));
    for (auto _ : state) {
        tetrapod::synth::DenormalsOff fast;
        tetrapod::synth::addNote(out, 44100, tetrapod::synth::Instrument::Pad, 0, 10, 60, 0.1f);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SynthPadNote)->Unit(benchmark::kMillisecond);

}  // namespace
