// Sound players in a running world with no device: time follows the real frame
// time, sounds end on time, every start is announced, and the console controls.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/console/console.h"
#include "engine/core/event_stream.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "audio_test_util.h"

using namespace tp;
using namespace audiotest;

namespace {
// Collects each emitted event line, parsed as JSON, for as long as the object lives. The vector is
// declared before the sink id, so it already exists when the sink is registered. The sink captures
// this, so a log must stay where it was built: a copy would not be the one being filled, and would
// remove the same sink a second time.
struct EventLog {
    std::vector<nlohmann::json> lines;
    int id = EventStream::addSink([this](const std::string& l) { lines.push_back(nlohmann::json::parse(l)); });
    ~EventLog() { EventStream::removeSink(id); }
    // Filters by the "event" key and keeps arrival order, so back() on the result is the latest
    // event of that type. The results are copies and do not grow with later events. The lines are
    // const here, so looking up a key does not insert it: each line must carry "event".
    std::vector<nlohmann::json> of(const std::string& type) const {
        std::vector<nlohmann::json> out;
        for (auto& j : lines)
            if (j["event"] == type) out.push_back(j);
        return out;
    }
};
}  // namespace

TEST(PlaybackTest, HeadlessTimeFollowsRealFrameTimeAndSoundsEnd) {
    // With and without an audio system in the world the clock behaves alike.
    for (bool withSystem : {true, false}) {
        SCOPED_TRACE(withSystem ? "audio system" : "no audio system");
        World world;
        if (withSystem) world.addSystem(std::make_unique<AudioSystem>(true));
        auto* s = world.createObject("Speaker")->addComponent<AudioSource>();
        s->clip = sine("half", 440, 0.5f);
        s->pitch = 1;
        world.runFrame(0.1f);
        s->play();
        EXPECT_TRUE(s->isPlaying());
        EXPECT_FLOAT_EQ(s->length(), 0.5f);
        Time::setTimeScale(0);  // game paused: sound time still runs on real time
        // Four real frames of 0.1 s move the clip to 0.4 s although the scale is 0. The fifth,
        // below, reaches the clip's 0.5 s length and ends it.
        for (int i = 0; i < 4; ++i) world.runFrame(0.1f);
        EXPECT_NEAR(s->time(), 0.4f, 1e-3f);
        EXPECT_TRUE(s->isPlaying());
        world.runFrame(0.1f);
        EXPECT_FALSE(s->isPlaying());
        Time::setTimeScale(1);

        // Pitch 2 ends in half the time; a loop never ends.
        s->pitch = 2;
        s->play();
        // At pitch 2, 0.2 s of real time covers 0.4 s of the clip, so it is still playing. Another
        // 0.06 s brings it to 0.52 s, just past the end, which keeps both checks clear of the
        // exact boundary.
        world.runFrame(0.2f);
        EXPECT_TRUE(s->isPlaying());
        world.runFrame(0.06f);
        EXPECT_FALSE(s->isPlaying());
        s->pitch = 1;
        s->loop = true;
        s->play();
        // Twelve frames are 1.2 s: two full passes of the 0.5 s clip and 0.2 s into the third,
        // which is the position expected below.
        for (int i = 0; i < 12; ++i) world.runFrame(0.1f);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_NEAR(s->time(), 0.2f, 1e-3f);
    }
}

TEST(PlaybackTest, DestroyedOrDisabledPlayersFreeTheirVoice) {
    World world;
    auto* audio = world.addSystem(std::make_unique<AudioSystem>(true));
    GameObject* o = world.createObject("Speaker");
    auto* a = o->addComponent<AudioSource>();
    auto* b = o->addComponent<AudioSource>();
    // Five seconds is far longer than the frames run here, so a voice can be freed only by the
    // destroy and disable calls, not by its clip ending.
    a->clip = b->clip = sine("long", 440, 5);
    a->play();
    b->play();
    EXPECT_EQ(audio->activeVoices(), 2);
    world.destroy(a);
    // destroy() is followed by a frame before the count is checked, while setActive(false) and
    // destroyImmediate() below must free the voice at once, with no frame between.
    world.runFrame(0.02f);
    EXPECT_EQ(audio->activeVoices(), 1);
    o->setActive(false);
    EXPECT_EQ(audio->activeVoices(), 0);
    b->play();  // an inactive object cannot play
    EXPECT_FALSE(b->isPlaying());
    o->setActive(true);
    b->play();
    EXPECT_TRUE(b->isPlaying());
    world.destroyImmediate(o);
    EXPECT_EQ(audio->activeVoices(), 0);
}

TEST(PlaybackTest, EverySoundStartedIsAnnounced) {
    EventLog log;
    World world;
    world.addSystem(std::make_unique<AudioSystem>(true));
    GameObject* root = world.createObject("Menu");
    auto* s = world.createObject("Click", root)->addComponent<AudioSource>();
    s->volume = 0.5f;
    s->pitch = 1.5f;
    s->play();  // no clip: nothing plays, nothing announced
    s->clip = sine("high", 880, 0.1f);
    s->play();
    // Starting a player that is already playing counts as a new sound, so this call must add a
    // second event.
    s->play();
    auto sounds = log.of("sound");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]["clip"], "high");
    EXPECT_FLOAT_EQ(sounds[0]["volume"].get<float>(), 0.5f);
    EXPECT_FLOAT_EQ(sounds[0]["pitch"].get<float>(), 1.5f);
    EXPECT_EQ(sounds[0]["object"], "Menu/Click");
}

TEST(PlaybackTest, ConsoleReportsAndMutes) {
    EventLog log;
    World world;
    Console console(world);
    AudioSystem* audio = installAudio(world, console, true);
    EXPECT_EQ(installAudio(world, console, true), audio);  // once per world
    auto* s = world.createObject("Speaker")->addComponent<AudioSource>();
    s->clip = sine("tone", 440, 1);
    s->play();
    EXPECT_TRUE(console.execute("audio-info"));
    auto replies = log.of("reply");
    ASSERT_FALSE(replies.empty());
    // The whole text is compared, so a change to the wording or to the limit of 64 voices has to
    // be made here too.
    EXPECT_EQ(replies.back()["text"], "voices 1/64 device none driver none muted off");
    EXPECT_TRUE(console.execute("audio-mute on"));
    EXPECT_TRUE(audio->muted());
    // Muting silences the mixed output and nothing else: the rendered peak is exactly zero while
    // the source still reports that it is playing.
    EXPECT_EQ(peak(channel(audio->renderOffline(0.05), 0)), 0.0f);
    EXPECT_TRUE(s->isPlaying());  // muted sounds still run
    EXPECT_TRUE(console.execute("audio-mute off"));
    EXPECT_FALSE(audio->muted());
    // Mute is off before both refused lines, so a bad or absent argument that was taken as "on"
    // would show in the muted() check after them.
    EXPECT_FALSE(console.execute("audio-mute maybe"));
    EXPECT_FALSE(console.execute("audio-mute"));
    EXPECT_FALSE(audio->muted());

    // Sound players are driven like any component.
    EXPECT_TRUE(console.execute("call Speaker AudioSource stop"));
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(console.execute("set Speaker AudioSource pitch 2"));
    EXPECT_TRUE(console.execute("call Speaker AudioSource play"));
    // A quarter second at pitch 2 puts the position at 0.5 s of the 1 s clip. The console reports
    // the value as text, hence the stod below.
    world.runFrame(0.25f);
    EXPECT_TRUE(console.execute("get Speaker AudioSource time"));
    EXPECT_NEAR(std::stod(log.of("value").back()["value"].get<std::string>()), 0.5, 1e-3);
    EXPECT_TRUE(console.execute("get Speaker AudioSource isPlaying"));
    EXPECT_EQ(log.of("value").back()["value"], "true");
    EXPECT_FALSE(console.execute("set Speaker AudioSource isPlaying false"));  // read-only
}
