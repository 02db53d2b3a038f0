// The mixer's rendered output: level, pitch, voice sums, the limiter, loops
// and the player controls, rendered offline through the headless audio system.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "audio_test_util.h"

using namespace tp;
using namespace audiotest;

namespace {
// Every test gets a fresh world and audio system, so no voice or master setting carries over.
// Sound advances only when a test calls renderOffline, which makes positions and levels repeatable
// without waiting in real time.
struct MixerTest : ::testing::Test {
    World world;
    // Must stay declared after world, which its initializer uses. The world takes ownership of the
    // system, and this pointer only borrows it.
    AudioSystem* audio = world.addSystem(std::make_unique<AudioSystem>(true));

    // Makes a separate object for each sound and sets it up without starting it; the caller
    // decides when to call play().
    AudioSource* player(ClipPtr clip, float volume = 1, float pitch = 1) {
        auto* s = world.createObject("Speaker")->addComponent<AudioSource>();
        s->clip = std::move(clip);
        s->volume = volume;
        s->pitch = pitch;
        return s;
    }
};
}  // namespace

TEST_F(MixerTest, ToneComesOutAtItsLevelAndPitchOnBothChannels) {
    struct Case { float hz, amp, volume; int rate; };
    // The 44100 Hz clips also cover rate conversion: read at the output's 48000 Hz without it,
    // 1000 Hz would come out near 1088 Hz, far outside the 0.5 % allowed.
    for (Case c : {Case{440, 0.5f, 1.0f, 48000}, Case{1000, 0.8f, 0.25f, 44100}, Case{220, 0.5f, 0.5f, 44100}}) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz at " << c.rate);
        auto* s = player(sine("tone", c.hz, 1.0f, c.amp, c.rate), c.volume);
        s->play();
        auto out = audio->renderOffline(0.5);
        // Half a second at 48000 frames per second is 24000 frames, or 48000 interleaved floats.
        ASSERT_EQ(out.size(), size_t(48000));
        for (int ch : {0, 1}) {
            auto x = channel(out, ch);
            EXPECT_NEAR(rms(x), c.amp * c.volume / std::sqrt(2.0), 0.01);
            EXPECT_NEAR(frequency(x), c.hz, c.hz * 0.005);
        }
        // The clip lasts 1 s and only half was rendered, so without this stop it would sound into
        // the next case.
        s->stop();
    }
}

TEST_F(MixerTest, PitchTwoHalvesTheDurationAndDoublesTheFrequency) {
    auto clip = sine("tone", 300, 0.4f);
    auto* s = player(clip, 1, 2);
    s->play();
    auto out = channel(audio->renderOffline(0.5), 0);
    // At pitch 2 the 0.4 s clip lasts 0.2 s, or 9600 frames; the tolerance of 48 frames is 1 ms.
    EXPECT_NEAR(double(soundingFrames(out)), 0.2 * 48000, 48);
    // The first 9000 frames lie within those 9600, so the silence after the tone stays out of the
    // measurement.
    EXPECT_NEAR(frequency(std::vector<float>(out.begin(), out.begin() + 9000)), 600, 3);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(MixerTest, OverlappingVoicesSum) {
    // 0.3 + 0.3 of the same phase add to 0.6 with no limiting.
    player(sine("a", 500, 1, 0.3f))->play();
    // Nothing is rendered between the two play() calls, so both tones start on the same frame and
    // their peaks line up.
    player(sine("b", 500, 1, 0.3f))->play();
    auto x = channel(audio->renderOffline(0.2), 0);
    EXPECT_NEAR(peak(x), 0.6f, 0.01f);
    EXPECT_NEAR(rms(x), 0.6 / std::sqrt(2.0), 0.01);
}

TEST_F(MixerTest, LoudSumIsLimitedRatherThanClipped) {
    // 0.8 + 0.8 would be 1.6: the limiter lowers the gain instead of flattening the peaks.
    player(sine("a", 500, 1, 0.8f))->play();
    player(sine("b", 500, 1, 0.8f))->play();
    auto x = channel(audio->renderOffline(0.3), 0);
    // Leaves out the first 0.1 s, so the limiter's gain has settled before it is measured.
    std::vector<float> steady(x.begin() + 4800, x.end());
    size_t pinned = 0;
    for (float v : steady) pinned += std::fabs(v) >= 0.99f;
    EXPECT_EQ(pinned, 0u);  // a plain clamp would pin ~40 % of the samples at full scale
    // Together with the check above, this puts the limited peak between 0.95 and 0.99: held below
    // full scale, but not turned down more than needed.
    EXPECT_GT(peak(steady), 0.95f);
    EXPECT_NEAR(frequency(steady), 500, 2);
}

TEST_F(MixerTest, ManyLoudVoicesAreLimitedNotWrapped) {
    std::vector<AudioSource*> all;
    // The tones run from 200 to 1643 Hz in steps of 37, and their amplitudes add up to 36, far
    // beyond full scale.
    for (int i = 0; i < 40; ++i) {
        all.push_back(player(sine("v" + std::to_string(i), 200.0f + 37.0f * float(i), 1, 0.9f)));
        all.back()->play();
    }
    EXPECT_EQ(audio->activeVoices(), 40);
    auto out = audio->renderOffline(0.3);
    for (float v : out) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.0f);
    EXPECT_GT(rms(channel(out, 0)), 0.1);  // still loud, not silenced
    for (auto* s : all) EXPECT_TRUE(s->isPlaying());
}

TEST_F(MixerTest, MasterVolumeAndMuteScaleTheOutput) {
    player(sine("a", 440, 1, 0.5f))->play();
    audio->setMasterVolume(0.5f);
    EXPECT_NEAR(peak(channel(audio->renderOffline(0.1), 0)), 0.25f, 0.01f);
    audio->setMuted(true);
    // Exactly zero, not nearly: muting has to hold from the first rendered frame, with no fade
    // left over.
    EXPECT_EQ(peak(channel(audio->renderOffline(0.1), 0)), 0.0f);
    audio->setMuted(false);
    audio->setMasterVolume(1);
    EXPECT_NEAR(peak(channel(audio->renderOffline(0.3), 0)), 0.5f, 0.01f);
}

TEST_F(MixerTest, StereoClipKeepsItsChannels) {
    std::vector<float> st(48000 * 2);
    // Each side has its own pitch and level, so swapped or blended channels would show in the
    // measurements.
    for (size_t i = 0; i < 48000; ++i) {
        st[i * 2] = 0.5f * float(std::sin(2 * M_PI * 300 * double(i) / 48000));
        st[i * 2 + 1] = 0.2f * float(std::sin(2 * M_PI * 700 * double(i) / 48000));
    }
    player(AudioClip::fromSamples("st", std::move(st), 2, 48000))->play();
    auto out = audio->renderOffline(0.25);
    EXPECT_NEAR(frequency(channel(out, 0)), 300, 2);
    EXPECT_NEAR(frequency(channel(out, 1)), 700, 3);
    EXPECT_NEAR(peak(channel(out, 1)), 0.2f, 0.01f);
}

TEST_F(MixerTest, VolumeAndPitchChangesReachAPlayingSoundWithinTheFrame) {
    auto* s = player(sine("a", 400, 2, 0.5f));
    s->play();
    // Set after play(), so the values the sound started with must be replaced: 0.5 * 0.5 gives the
    // peak of 0.25, and 400 * 1.5 gives 600 Hz.
    s->volume = 0.5f;
    s->pitch = 1.5f;
    world.runFrame(0);  // the frame pushes the players' settings
    auto x = channel(audio->renderOffline(0.2), 0);
    EXPECT_NEAR(peak(x), 0.25f, 0.01f);
    EXPECT_NEAR(frequency(x), 600, 3);
}

TEST_F(MixerTest, LoopingSoundKeepsPlayingAcrossItsEnd) {
    auto* s = player(sine("a", 480, 0.1f, 0.5f));  // 48 whole cycles: seamless loop
    s->loop = true;
    s->play();
    auto x = channel(audio->renderOffline(0.35), 0);
    EXPECT_TRUE(s->isPlaying());
    // The last 4800 frames span 0.25 to 0.35 s and so include the join at 0.3 s; a gap there would
    // lower the RMS.
    EXPECT_NEAR(rms(std::vector<float>(x.end() - 4800, x.end())), 0.5 / std::sqrt(2.0), 0.01);
    // The position counts within the clip: 0.35 s less three full passes of 0.1 s leaves 0.05 s.
    EXPECT_NEAR(s->time(), 0.05f, 0.001f);
}

TEST_F(MixerTest, PauseHoldsThePositionAndStopEndsTheSound) {
    auto* s = player(sine("a", 440, 1, 0.5f));
    s->play();
    audio->renderOffline(0.25);
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(peak(channel(audio->renderOffline(0.1), 0)), 0.0f);
    // Still 0.25 although another 0.1 s was rendered, since a paused sound does not advance.
    EXPECT_NEAR(s->time(), 0.25f, 0.001f);
    s->unPause();
    EXPECT_TRUE(s->isPlaying());
    audio->renderOffline(0.1);
    EXPECT_NEAR(s->time(), 0.35f, 0.001f);
    // A jump while playing: 0.9 plus the 0.05 s rendered next gives 0.95, just short of the clip's
    // 1 s end.
    s->setTime(0.9f);
    audio->renderOffline(0.05);
    EXPECT_NEAR(s->time(), 0.95f, 0.001f);
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(peak(channel(audio->renderOffline(0.1), 0)), 0.0f);
}

TEST_F(MixerTest, VoiceStealingTakesTheOldestOneShotOnly) {
    auto* music = player(sine("music", 100, 1, 0.1f));
    music->loop = true;
    music->play();
    std::vector<AudioSource*> shots;
    // With the loop already holding a voice, kMaxVoices shots are one too many, so the last play()
    // has to take a voice. The loop is the oldest sound of all, which shows that age alone does
    // not decide.
    for (int i = 0; i < Mixer::kMaxVoices; ++i) {
        shots.push_back(player(sine("shot", 300, 1, 0.01f)));
        shots.back()->play();
    }
    EXPECT_TRUE(music->isPlaying());   // the loop kept its voice
    EXPECT_FALSE(shots[0]->isPlaying());  // the oldest one-shot made way
    EXPECT_TRUE(shots.back()->isPlaying());
    EXPECT_EQ(audio->activeVoices(), Mixer::kMaxVoices);
}

TEST_F(MixerTest, OddSettingsAreClampedNotPropagated) {
    auto* s = player(sine("a", 440, 0.5f, 0.5f), std::nanf(""), std::nanf(""));
    s->play();
    auto out = audio->renderOffline(0.1);
    for (float v : out) ASSERT_EQ(v, 0.0f);  // NaN volume plays silent
    // A NaN setting silences the sound but does not end it, so later valid values can still reach
    // it.
    EXPECT_TRUE(s->isPlaying());
    s->volume = 7;  // above 1 is full volume
    s->pitch = -3;  // below 0 holds still
    world.runFrame(0);
    float before = s->time();
    // Volume 7 counts as 1, so the peak stays at the clip's own 0.5 instead of reaching 3.5; the
    // small margin allows for rounding.
    EXPECT_LE(peak(channel(audio->renderOffline(0.05), 0)), 0.5f + 1e-6f);
    // Pitch -3 acts as 0, so the position is exactly the same after 0.05 s of rendering rather
    // than running backwards.
    EXPECT_EQ(s->time(), before);
}
