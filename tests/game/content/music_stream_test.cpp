// The music as it is played, rendered a window at a time while it plays,
// gives the samples of the whole track rendered at once: over every track, on
// through its loop point into the next pass.
#include <gtest/gtest.h>

#include <cmath>

#include "game/content/audio/MusicComposer.h"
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
