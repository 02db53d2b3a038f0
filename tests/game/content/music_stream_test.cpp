// The music as it is played, rendered a window at a time while it plays,
// gives the samples of the whole track rendered at once: over every track, on
// through its loop point into the next pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "game/content/audio/MusicComposer.h"
#include "game/content/audio/MusicMixdown.h"
#include "game/content/audio/MusicScore.h"
#include "support/emulation.h"

using tetrapod::MusicComposer;

TEST(MusicStreamTest, StreamedTracksMatchTheWholeRenderAcrossTheLoopPoint) {
    TETRAPOD_SKIP_UNDER_EMULATION("synthesising the music tracks takes many minutes in qemu-user");
    for (int t = 0; t < MusicComposer::trackCount(); ++t) {
        SCOPED_TRACE(MusicComposer::trackName(t));
        tp::ClipPtr whole = MusicComposer::render(t), streamed = MusicComposer::stream(t);
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(streamed, nullptr);
        EXPECT_TRUE(streamed->streamed());
        EXPECT_EQ(streamed->name(), whole->name());
        ASSERT_EQ(streamed->frames(), whole->frames());
        const size_t n = whole->frames(), past = 4 * 44100;  // into the second pass: the opening with its tail
        std::vector<float> got(n + past);
        auto cursor = streamed->openStream(0);
        ASSERT_TRUE(cursor->read(0, got.size(), got.data()));
        float worst = 0;
        size_t at = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            float d = std::fabs(got[i] - whole->samples()[i % n]);
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        EXPECT_EQ(worst, 0.0f) << "bit for bit; worst at sample " << at;
    }
    EXPECT_EQ(MusicComposer::stream(-1), nullptr);
    EXPECT_EQ(MusicComposer::stream(MusicComposer::trackCount()), nullptr);
}

// A track is mixed down while it plays and while it is prepared, two at once
// at a run's start: each holds a bar of notes ahead and its echo and room,
// never the track, and its buses are not left at twice what they hold.
TEST(MusicStreamTest, AMixdownHoldsAFewSecondsHoweverLongTheTrack) {
    TETRAPOD_SKIP_UNDER_EMULATION("synthesising the music tracks takes many minutes in qemu-user");
    for (int t = 0; t < tetrapod::musicTrackCount(); ++t) {
        tetrapod::MusicMixdown mix(std::make_shared<const tetrapod::Score>(tetrapod::composeTrack(t)));
        SCOPED_TRACE(mix.score().name);
        std::vector<float> block(4096);
        size_t most = 0;
        while (mix.render(block.data(), block.size()) > 0) most = std::max(most, mix.heldBytes());
        EXPECT_EQ(mix.position(), mix.score().totalFrames);
        // The tracks are 13-14 MB whole; the longest-ringing one holds 2.2 MB at
        // most (2.6 MB with its buses grown a note at a time).
        EXPECT_LT(most, size_t(2400) * 1024) << most / 1024 << " KB";
    }
}
