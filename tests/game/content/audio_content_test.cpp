// The game's synthesised sounds: the named effects have the character their
// use needs, and the music tracks are long, audible, unclipped, loopable and
// distinct.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/content/audio/GameClips.h"
#include "support/emulation.h"

using tetrapod::GameClips;

namespace {
// Strongest frequency (semitone grid, 60 Hz to 5 kHz) in [from, to) seconds, by Goertzel.
double dominantHz(const tp::AudioClip& c, double from, double to) {
    size_t a = size_t(from * c.sampleRate()), b = std::min(c.frames(), size_t(to * c.sampleRate()));
    double best = 0, bestPower = -1;
    for (double midi = 35; midi <= 111; midi += 1) {
        double hz = 440.0 * std::pow(2.0, (midi - 69) / 12);
        double w = 2 * M_PI * hz / c.sampleRate(), coeff = 2 * std::cos(w), s1 = 0, s2 = 0;
        for (size_t i = a; i < b; ++i) {
            double s = c.sample(i, 0) + coeff * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = hz;
        }
    }
    return best;
}

double rms(const tp::AudioClip& c, double from, double to) {
    size_t a = size_t(from * c.sampleRate()), b = std::min(c.frames(), size_t(to * c.sampleRate()));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += c.sample(i, 0) * c.sample(i, 0);
    return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

// A streamed clip's samples, read through a cursor as a voice would, as a clip in memory.
tp::ClipPtr inMemory(const tp::ClipPtr& c) {
    if (!c->streamed()) return c;
    std::vector<float> s(c->frames() * size_t(c->channels()));
    if (!c->openStream(0)->read(0, c->frames(), s.data())) return nullptr;
    return tp::AudioClip::fromSamples(c->name(), std::move(s), c->channels(), c->sampleRate());
}

float peak(const tp::AudioClip& c) {
    float p = 0;
    for (float s : c.samples()) p = std::max(p, std::fabs(s));
    return p;
}
}  // namespace

TEST(GameClipsTest, EveryNamedEffectIsAShortAudibleCachedClip) {
    std::vector<std::string> names = GameClips::effectNames();
    EXPECT_EQ(names, (std::vector<std::string>{"low", "high", "good thing", "bad thing", "end", "ready"}));
    names.push_back("knock");
    names.push_back("stone knock");
    for (const auto& n : names) {
        SCOPED_TRACE(n);
        auto c = GameClips::get(n);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->name(), n);
        EXPECT_GT(c->length(), 0.05f);
        EXPECT_LT(c->length(), 2.5f);
        EXPECT_GT(peak(*c), 0.3f);
        EXPECT_LE(peak(*c), 0.9f);
        EXPECT_LT(std::fabs(c->samples().back()), 0.01f);  // ends without a click
        EXPECT_EQ(GameClips::get(n), c);                    // made once
    }
    auto fx = GameClips::effects();
    ASSERT_EQ(fx.size(), 6u);
    EXPECT_EQ(fx[2]->name(), "good thing");
    EXPECT_EQ(GameClips::get("Low"), nullptr);
    EXPECT_EQ(GameClips::get(""), nullptr);
    EXPECT_EQ(GameClips::legKnock()->name(), "knock");
}

TEST(GameClipsTest, EffectsSoundLikeWhatTheyMean) {
    auto low = GameClips::get("low"), high = GameClips::get("high");
    auto good = GameClips::get("good thing"), bad = GameClips::get("bad thing");
    auto leg = GameClips::legKnock(), stone = GameClips::stoneKnock();
    // The confirm blip is higher than the selection blip, and short ones are short.
    EXPECT_GT(dominantHz(*high, 0, 0.05), 1.5 * dominantHz(*low, 0, 0.05));
    EXPECT_LT(low->length(), 0.25f);
    // The chime rises, the buzz falls.
    EXPECT_GT(dominantHz(*good, 0.22, 0.5), 1.4 * dominantHz(*good, 0, 0.06));
    EXPECT_LT(dominantHz(*bad, 0.3, 0.4), 0.7 * dominantHz(*bad, 0, 0.1));
    // A stone is heavier than a chair leg.
    EXPECT_LT(dominantHz(*stone, 0, 0.08), dominantHz(*leg, 0, 0.08));
    // The count-down beep holds one pitch.
    auto ready = GameClips::get("ready");
    EXPECT_NEAR(dominantHz(*ready, 0.02, 0.1), dominantHz(*ready, 0.1, 0.18), 1.0);
}

TEST(GameClipsTest, MusicTracksAreLongAudibleUnclippedLoopableAndDistinct) {
    TETRAPOD_SKIP_UNDER_EMULATION("synthesising the music tracks takes many minutes in qemu-user");
    auto kept = GameClips::musicTracks();
    ASSERT_GE(kept.size(), 3u);
    EXPECT_EQ(GameClips::musicTrack(-1), nullptr);
    EXPECT_EQ(GameClips::musicTrack(int(kept.size())), nullptr);
    std::vector<tp::ClipPtr> tracks;
    for (size_t t = 0; t < kept.size(); ++t) {
        EXPECT_EQ(GameClips::musicTrack(int(t)), kept[t]);
        EXPECT_TRUE(kept[t]->streamed()) << "the process keeps no track whole";
        tracks.push_back(inMemory(kept[t]));
        ASSERT_NE(tracks.back(), nullptr);
    }
    for (size_t t = 0; t < tracks.size(); ++t) {
        const auto& c = *tracks[t];
        SCOPED_TRACE(c.name());
        EXPECT_GE(c.length(), 60.0f);
        EXPECT_LE(c.length(), 120.0f);
        EXPECT_LT(peak(c), 0.95f);
        EXPECT_GT(rms(c, 0, c.length()), 0.08);
        // No dead stretch anywhere: every 4 s window is audible.
        for (double w = 0; w + 4 <= c.length(); w += 4) ASSERT_GT(rms(c, w, w + 4), 0.02) << "silent at " << w;
        // The end runs into the start without a jump.
        EXPECT_LT(std::fabs(c.samples().back() - c.samples().front()), 0.1f);
    }
    // Distinct pieces: names and lengths differ, and their openings are unrelated.
    for (size_t a = 0; a < tracks.size(); ++a)
        for (size_t b = a + 1; b < tracks.size(); ++b) {
            EXPECT_NE(tracks[a]->name(), tracks[b]->name());
            EXPECT_NE(tracks[a]->frames(), tracks[b]->frames());
            double ab = 0, aa = 0, bb = 0;
            for (size_t i = 0; i < size_t(20 * 44100); ++i) {
                double x = tracks[a]->sample(i, 0), y = tracks[b]->sample(i, 0);
                ab += x * y;
                aa += x * x;
                bb += y * y;
            }
            EXPECT_LT(std::fabs(ab) / std::sqrt(aa * bb), 0.3) << a << " vs " << b;
        }
}
