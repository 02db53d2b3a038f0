// The real SDL2 audio path, through SDL's "disk" driver that writes the mixed
// stream to a file: the tone played arrives there at its level and pitch.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/file_io.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "audio_test_util.h"

using namespace tp;
using namespace audiotest;

TEST(AudioDeviceTest, DiskDriverReceivesTheMixedTone) {
    const char* tmp = std::getenv("TETRAPOD_TEST_TMP");
    std::string dir = tmp ? tmp : "/tmp";
    ASSERT_TRUE(makeDirectories(dir));
    std::string file = joinPath(dir, "audio_disk_" + std::to_string(::getpid()) + ".raw");
    removeFile(file);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        World world;
        auto* audio = world.addSystem(std::make_unique<AudioSystem>(false));
        ASSERT_TRUE(audio->hasDevice());
        EXPECT_EQ(audio->driver(), "disk");
        EXPECT_TRUE(audio->renderOffline(0.1).empty());  // the device owns the stream
        auto* s = world.createObject("Speaker")->addComponent<AudioSource>();
        s->clip = sine("tone", 750, 0.4f, 0.5f);
        s->volume = 0.8f;
        s->play();
        // The device plays in real time; the sound's clock is the device's.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        while (s->isPlaying() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(s->isPlaying());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        audio->closeDevice();
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    auto bytes = readFile(file);
    ASSERT_TRUE(bytes);
    std::vector<float> st(bytes->size() / sizeof(float));
    std::memcpy(st.data(), bytes->data(), st.size() * sizeof(float));
    auto left = channel(st, 0);
    // Measure the middle of the sounding part, away from its edges.
    size_t start = 0;
    while (start < left.size() && std::fabs(left[start]) < 1e-4f) ++start;
    size_t end = soundingFrames(left);
    ASSERT_GT(end, start + 12000) << "tone missing from the written stream";
    EXPECT_NEAR(double(end - start), 0.4 * 48000, 200);
    std::vector<float> mid(left.begin() + long(start) + 2400, left.begin() + long(end) - 2400);
    EXPECT_NEAR(rms(mid), 0.4 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(frequency(mid), 750, 3);
    EXPECT_NEAR(rms(channel(st, 1, start + 2400, end - 2400)), 0.4 / std::sqrt(2.0), 0.01);
    removeFile(file);
}

// With no sound card the device search stays quiet on stderr (no ALSA library
// noise) and the game runs muted; a card, if present, is used as usual.
TEST(AudioDeviceTest, NoSoundCardOpensQuietly) {
    if (::access("/dev/snd", F_OK) == 0) GTEST_SKIP() << "this machine has a sound card";
    unsetenv("SDL_AUDIODRIVER");
    const char* tmp = std::getenv("TETRAPOD_TEST_TMP");
    std::string dir = tmp ? tmp : "/tmp";
    ASSERT_TRUE(makeDirectories(dir));
    std::string file = joinPath(dir, "audio_stderr_" + std::to_string(::getpid()) + ".txt");
    std::fflush(stderr);
    int saved = ::dup(2);
    FILE* capture = std::fopen(file.c_str(), "w");
    ASSERT_NE(capture, nullptr);
    ::dup2(::fileno(capture), 2);
    bool device = false;
    {
        World world;
        device = world.addSystem(std::make_unique<AudioSystem>(false))->hasDevice();
    }
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(capture);
    auto text = readFile(file);
    ASSERT_TRUE(text);
    std::string s(text->begin(), text->end());
    EXPECT_EQ(s.find("ALSA lib"), std::string::npos) << s;
    EXPECT_EQ(s.find("couldn't open"), std::string::npos) << s;
    if (!device) {
        EXPECT_NE(s.find("running muted"), std::string::npos) << s;
    }
    removeFile(file);
}
