// Clip construction and Ogg Vorbis decoding, including damaged input.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/file_io.h"
#include "audio_test_util.h"

using namespace tp;

// fromSamples signals refusal with a null clip and puts the reason in err; matching a fragment of
// the text proves that the intended check fired.
TEST(AudioClipTest, BadSampleBuffersAreRefusedWithAReason) {
    struct Case { std::vector<float> samples; int channels, rate; const char* why; };
    const Case cases[] = {
        {{0, 0, 0, 0}, 3, 48000, "channels"},
        {{0, 0}, 1, 22050, "sample rate"},
        {{0, 0, 0}, 2, 48000, "whole number"},
        {{0, std::nanf(""), 0}, 1, 48000, "non-finite"},
    };
    // In the first case, 4 samples do not divide by 3 channels either, yet the reason has to speak
    // of the channels.
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(AudioClip::fromSamples("x", c.samples, c.channels, c.rate, &err), nullptr);
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
    }
    // 88200 floats over 2 channels are 44100 frames, which at 44100 Hz last exactly one second.
    auto ok = AudioClip::fromSamples("ok", std::vector<float>(44100 * 2), 2, 44100);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->frames(), 44100u);
    EXPECT_FLOAT_EQ(ok->length(), 1.0f);
}

TEST(AudioClipTest, DecodesOggVorbis) {
    std::string err;
    auto clip = AudioClip::loadOgg(std::string(TETRAPOD_SOURCE_DIR) + "/tests/engine/audio/fixtures/tone440.ogg", &err);
    ASSERT_NE(clip, nullptr) << err;
    EXPECT_EQ(clip->name(), "tone440");
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->sampleRate(), 44100);
    // Vorbis is lossy, so length, pitch and level are compared within tolerances; a sine of
    // amplitude 0.5 has an RMS of about 0.354.
    EXPECT_NEAR(clip->length(), 0.25f, 0.01f);
    EXPECT_NEAR(audiotest::frequency(clip->samples(), 44100), 440, 2);
    EXPECT_NEAR(audiotest::rms(clip->samples()), 0.5 / std::sqrt(2.0), 0.03);
}

TEST(AudioClipTest, DamagedOrMissingOggIsAnErrorNotACrash) {
    auto bytes = readFile(std::string(TETRAPOD_SOURCE_DIR) + "/tests/engine/audio/fixtures/tone440.ogg");
    ASSERT_TRUE(bytes);
    std::string err;
    // Only the first 60 bytes are kept, so the stream breaks off near its start.
    EXPECT_EQ(AudioClip::decodeOgg("cut", std::string_view(*bytes).substr(0, 60), &err), nullptr);
    EXPECT_FALSE(err.empty());
    std::string garbage(2000, '\x5a');
    EXPECT_EQ(AudioClip::decodeOgg("junk", garbage, &err), nullptr);
    EXPECT_EQ(AudioClip::decodeOgg("empty", "", &err), nullptr);
    EXPECT_EQ(AudioClip::loadOgg("/nonexistent/nothing.ogg", &err), nullptr);
    // err is shared by all the calls above, so this text shows that the failed file read reported
    // its own reason.
    EXPECT_NE(err.find("cannot read"), std::string::npos);
}
