// Streamed clips: a voice reading a producer through its cursor sounds exactly
// like the same samples held in memory (pitch, loops across the end, seeks),
// waits rather than skipping frames that are not rendered yet, and keeps
// nothing of the clip in memory.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "audio_test_util.h"

using namespace tp;

namespace {
// A tone whose every frame is distinct (so a skipped or repeated frame shows).
float tone(size_t frame, int ch) {
    double t = double(frame);
    return float(0.4 * std::sin(t * 0.031 + ch) + 0.2 * std::sin(t * 0.0007));
}

struct ToneProducer : StreamProducer {
    int channels;
    size_t frames, pos = 0;
    std::atomic<int>* restarts;
    int sleepMs;
    ToneProducer(int c, size_t f, std::atomic<int>* r, int sleep) : channels(c), frames(f), restarts(r), sleepMs(sleep) {}
    size_t produce(float* out, size_t n) override {
        if (sleepMs) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        n = std::min(n, frames - pos);
        for (size_t i = 0; i < n; ++i)
            for (int ch = 0; ch < channels; ++ch) out[i * size_t(channels) + size_t(ch)] = tone(pos + i, ch);
        pos += n;
        return n;
    }
    void restart() override {
        pos = 0;
        ++*restarts;
    }
};

struct Pair {
    ClipPtr memory, streamed;
};

Pair makePair(int channels, int rate, size_t frames, std::atomic<int>* restarts, int sleepMs = 0) {
    std::vector<float> s(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch) s[i * size_t(channels) + size_t(ch)] = tone(i, ch);
    return {AudioClip::fromSamples("tone", std::move(s), channels, rate),
            AudioClip::streamed("tone", channels, rate, frames, [=] {
                return std::make_unique<ToneProducer>(channels, frames, restarts, sleepMs);
            })};
}

struct Playback {
    float pitch = 1;
    bool loop = false;
    float startAt = 0;
    float seekAfter = -1, seekTo = 0;  // seconds of output, then a seek
    double seconds = 1;
};

// The output of one clip played as `p` says, through a fresh headless audio system.
std::vector<float> play(ClipPtr clip, const Playback& p) {
    World world;
    auto* audio = world.addSystem(std::make_unique<AudioSystem>(true));
    auto* s = world.createObject("Speaker")->addComponent<AudioSource>();
    s->clip = std::move(clip);
    s->pitch = p.pitch;
    s->loop = p.loop;
    s->setTime(p.startAt);
    s->play();
    std::vector<float> out;
    if (p.seekAfter >= 0) {
        out = audio->renderOffline(p.seekAfter);
        s->setTime(p.seekTo);
    }
    auto rest = audio->renderOffline(p.seconds - (p.seekAfter >= 0 ? p.seekAfter : 0));
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}
}  // namespace

TEST(StreamedClipTest, SoundsExactlyLikeTheSameSamplesInMemory) {
    struct Case {
        const char* what;
        int channels, rate;
        double clipSeconds;
        Playback p;
    };
    const Case cases[] = {
        {"mono, once past its end", 1, 44100, 0.5, {1, false, 0, -1, 0, 0.8}},
        {"stereo at 48 kHz, pitched up", 2, 48000, 1.0, {1.7f, false, 0, -1, 0, 0.8}},
        // Several passes through the loop point, each a fresh run of the producer.
        {"looping, pitched down", 1, 44100, 0.3, {0.8f, true, 0, -1, 0, 1.5}},
        {"started part way in", 2, 44100, 2.0, {1, false, 1.2f, -1, 0, 1.0}},
        {"seeked back and forward", 1, 48000, 3.0, {1.25f, true, 0, 0.4f, 2.5f, 1.6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> restarts{0};
        Pair pair = makePair(c.channels, c.rate, size_t(c.clipSeconds * c.rate), &restarts);
        ASSERT_NE(pair.streamed, nullptr);
        EXPECT_TRUE(pair.streamed->samples().empty());
        EXPECT_EQ(pair.streamed->frames(), pair.memory->frames());
        auto want = play(pair.memory, c.p), got = play(pair.streamed, c.p);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_GT(audiotest::rms(want), 0.1);
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < want.size(); ++i)
            if (got[i] != want[i] && differ++ == 0) first = i / 2;
        EXPECT_EQ(differ, 0u) << "first at output frame " << first;
        if (c.p.loop) {
            EXPECT_GE(restarts.load(), 2);
        }
    }
}

TEST(StreamedClipTest, AVoiceWaitsForFramesNotRenderedYetInsteadOfSkippingThem) {
    std::atomic<int> restarts{0};
    // Each block takes 30 ms to make: the first mix comes before any is ready.
    Pair pair = makePair(1, 48000, 48000, &restarts, 30);
    Mixer mixer;
    VoiceId v = mixer.start(pair.streamed, {1, 1, false});
    std::vector<float> out(512);
    mixer.mix(out.data(), 256);
    EXPECT_EQ(mixer.position(v), 0.0) << "no frame ready: the voice has not moved";
    EXPECT_EQ(audiotest::peak(out), 0.0f);
    // Once rendered, the voice plays from its first frame on.
    std::vector<float> heard;
    for (int i = 0; i < 400 && heard.size() < 4000; ++i) {
        mixer.mix(out.data(), 256);
        for (size_t k = 0; k < 256; ++k)
            if (heard.size() || out[k * 2] != 0) heard.push_back(out[k * 2]);
        if (heard.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(heard.size(), 4000u);
    // The first sounding output frame is the clip's first non-zero frame.
    size_t firstSounding = 0;
    while (tone(firstSounding, 0) == 0) ++firstSounding;
    for (size_t k = 0; k < 64; ++k) ASSERT_FLOAT_EQ(heard[k], tone(firstSounding + k, 0)) << k;
}

TEST(StreamedClipTest, RefusesWhatItCannotPlay) {
    std::atomic<int> restarts{0};
    auto make = [&] { return std::make_unique<ToneProducer>(1, 100, &restarts, 0); };
    std::string error;
    EXPECT_EQ(AudioClip::streamed("x", 3, 44100, 100, make, &error), nullptr);
    EXPECT_NE(error.find("channels"), std::string::npos);
    EXPECT_EQ(AudioClip::streamed("x", 1, 22050, 100, make, &error), nullptr);
    EXPECT_EQ(AudioClip::streamed("x", 1, 44100, 0, make, &error), nullptr);
    EXPECT_EQ(AudioClip::streamed("x", 1, 44100, 100, nullptr, &error), nullptr);
    // An in-memory clip has no stream to open.
    EXPECT_EQ(audiotest::sine("s", 100, 0.1f)->openStream(0), nullptr);
}
