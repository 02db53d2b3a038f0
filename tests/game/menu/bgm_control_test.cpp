// The persistent music and effect player on a headless world with the audio
// system: shuffle and real-time gap (also paused), the single instance across
// scene loads, volumes and fades, named effects and their clean-up, the raised
// "low", and bad names.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/console/console.h"
#include "engine/core/event_stream.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/content/audio/GameClips.h"
#include "game/content/audio/MusicLoader.h"
#include "game/content/audio/MusicPlayerTemplate.h"
#include "game/menu/BGMControl.h"
#include "game/menu/PlayerDataControl.h"
#include "support/emulation.h"

using tetrapod::BGMControl;
using tetrapod::PlayerDataControl;

namespace {

// One channel at 48000 samples a second, so 0.5 s gives 24000 samples. The tests depend only on
// the length, which times the end, and on the name, which identifies the clip in "sound" events.
tp::ClipPtr tone(const std::string& name, float seconds) {
    return tp::AudioClip::fromSamples(name, std::vector<float>(size_t(seconds * 48000), 0.1f), 1, 48000);
}

// Names run from "track0" up, so the number is the index in the player's list and clips("track")
// finds them all. With n = 0 the list is empty.
std::vector<tp::ClipPtr> tracks(int n, float seconds) {
    std::vector<tp::ClipPtr> out;
    for (int i = 0; i < n; ++i) out.push_back(tone("track" + std::to_string(i), seconds));
    return out;
}

// Effect clips named after their effect, of different lengths.
std::vector<tp::ClipPtr> effects() {
    std::vector<tp::ClipPtr> out;
    float len = 0.1f;
    // The length grows before it is used, so the first effect lasts 0.15 s and the sixth 0.4 s.
    // The clean-up tests count on these lengths.
    for (const std::string& n : BGMControl::effectNames()) out.push_back(tone("fx " + n, len += 0.05f));
    return out;
}

// Keeps a world, its audio and a record of its events for one test. Member order matters: the two
// event lists exist before the sink that writes to them, and the saved volumes are read before the
// constructor body overwrites them.
struct MusicWorld {
    tp::World world;
    tp::Console console{world};
    tp::AudioSystem* audio = tp::installAudio(world, console, true);
    std::vector<nlohmann::json> sounds;  // "sound" events in order
    std::vector<nlohmann::json> replies;  // console replies
    // Each event arrives as one line of JSON. The lambda holds `this`, so the sink must be removed
    // before this object goes.
    int sink = tp::EventStream::addSink([this](const std::string& l) {
        auto j = nlohmann::json::parse(l);
        if (j["event"] == "sound") sounds.push_back(j);
        if (j["event"] == "reply") replies.push_back(j);
    });
    float savedMusic = PlayerDataControl::playerdata.usersetting.musicvolume;
    float savedSound = PlayerDataControl::playerdata.usersetting.soundvolume;

    // Settings are on a scale of 0 to 100 while sources play from 0 to 1, so the defaults are
    // heard as 0.4 for music and 0.8 for effects.
    MusicWorld(float musicvolume = 40, float soundvolume = 80) {
        PlayerDataControl::playerdata.usersetting.musicvolume = musicvolume;
        PlayerDataControl::playerdata.usersetting.soundvolume = soundvolume;
        // A fixed seed makes the shuffle draw the same tracks on every run, so tests about the
        // order do not pass or fail by chance.
        tp::Random::seed(7);
    }
    // The body runs before the members are destroyed, so events sent while the world is torn down
    // no longer reach the lists. The settings are static and would otherwise leak into the next
    // test.
    ~MusicWorld() {
        tp::EventStream::removeSink(sink);
        PlayerDataControl::playerdata.usersetting.musicvolume = savedMusic;
        PlayerDataControl::playerdata.usersetting.soundvolume = savedSound;
    }
    // The world owns the object, so the returned pointer is good only while this MusicWorld lives.
    // Without `fx` the player gets a clip for every effect name.
    BGMControl* spawn(std::vector<tp::ClipPtr> bgms, std::vector<tp::ClipPtr> fx = effects()) {
        tp::GameObject* o = tetrapod::spawnMusicPlayer(world, std::move(bgms), std::move(fx));
        return o->getComponent<BGMControl>();
    }
    // Runs whole frames until the time is used up: 0.5 s at 0.1 s a frame is about five. Rounding
    // in the float sum can add one more, so the tests leave a margin around the moments they
    // check.
    void run(float seconds, float dt = 1.0f / 60.0f) {
        for (float t = 0; t < seconds; t += dt) world.runFrame(dt);
    }
    std::vector<std::string> clips(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& j : sounds) {
            std::string c = j["clip"];
            // Searching backwards from position 0 can match only at the start, so this is a
            // "starts with" test.
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        }
        return out;
    }
    // Counts every source on the player's object, the music's own included, so it is one above the
    // number of live effects.
    size_t sourceCount(const BGMControl& b) const { return b.gameObject().getComponents<tp::AudioSource>().size(); }
};

}  // namespace

TEST(BGMControl, NextTrackStartsAfterTheGapInRealTimeEvenWhenPaused) {
    // A scale of 0 is a paused game, in which scaled time stands still; the same figures must come
    // out both times.
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE("time scale " + std::to_string(scale));
        MusicWorld w;
        w.world.time().timeScale = scale;
        BGMControl* b = w.spawn(tracks(1, 0.5f));
        const float dt = 0.05f;
        w.world.runFrame(dt);
        ASSERT_EQ(w.clips("track").size(), 1u);
        // 40 of 100 from the default settings.
        EXPECT_FLOAT_EQ(w.sounds[0]["volume"].get<float>(), 0.4f);
        EXPECT_TRUE(b->AS->isPlaying());

        double ended = -1, restarted = -1;
        // At most 200 frames of 0.05 s, or 10 s, so a track that never restarts fails the checks
        // below and does not hang the test.
        for (int i = 0; i < 200 && restarted < 0; ++i) {
            w.world.runFrame(dt);
            // Only the first frame with the source stopped is kept. Unscaled time is used because
            // it also runs on at scale 0.
            if (ended < 0 && !b->AS->isPlaying()) ended = w.world.time().unscaledTime;
            if (w.clips("track").size() == 2) restarted = w.world.time().unscaledTime;
        }
        ASSERT_GT(ended, 0) << "the track ends";
        // The track starts in the first frame, at 0.05 s, and lasts 0.5 s. The tolerance is one
        // frame and a little more, the finest these steps can show.
        EXPECT_NEAR(ended, 0.55, 0.06);
        ASSERT_GT(restarted, 0) << "the one track restarts";
        EXPECT_NEAR(restarted - ended, 2.5, 0.06);
        EXPECT_TRUE(b->AS->isPlaying());
        EXPECT_FLOAT_EQ(b->delay, 2.5f);
    }
}

TEST(BGMControl, ShuffleDrawsEveryTrackAndMayRepeat) {
    MusicWorld w;
    BGMControl* b = w.spawn(tracks(3, 0.05f));
    // One round is a 0.05 s track, the 2.5 s gap and the rounding up to steps of 0.25 s, so just
    // under or about 3 s. Asking for 30 tracks in 120 s leaves room for that.
    w.run(40 * 3.0f, 0.25f);  // about forty tracks
    std::vector<std::string> played = w.clips("track");
    ASSERT_GE(played.size(), 30u);
    std::set<std::string> distinct(played.begin(), played.end());
    EXPECT_EQ(distinct.size(), 3u);
    bool repeat = false;
    // Compares each track with the one before it; a single equal pair is enough.
    for (size_t i = 1; i < played.size(); ++i) repeat |= played[i] == played[i - 1];
    EXPECT_TRUE(repeat) << "a track may follow itself";
    // `nextmusic` still holds the index of the track that was started last, not one drawn ahead.
    EXPECT_EQ(played.back(), "track" + std::to_string(b->nextmusic));
}

TEST(BGMControl, SecondCopyRemovesItselfAndTheFirstSurvivesSceneLoads) {
    MusicWorld w;
    // Thirty seconds is far longer than the test runs, so a second "track" event could only come
    // from a restart. Both scene builders capture the list by reference and share its clips.
    auto bgms = tracks(2, 30.0f);
    w.world.registerScene("Menu", [&](tp::World& wd) { tetrapod::spawnMusicPlayer(wd, bgms, effects()); });
    w.world.registerScene("Level", [&](tp::World& wd) {
        tetrapod::spawnMusicPlayer(wd, bgms, effects());
        // Exists only in this scene, to show at the end that the scene's other objects are built
        // although its music player goes.
        wd.createObject("Ground");
    });
    w.world.loadSceneNow("Menu");
    w.run(0.5f);
    BGMControl* first = BGMControl::Instance;
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(w.clips("track").size(), 1u);
    std::string playing = w.clips("track")[0];

    for (const char* scene : {"Level", "Menu", "Level"}) {
        SCOPED_TRACE(scene);
        // The load takes effect in a later frame, unlike loadSceneNow above, so frames run before
        // the scene is checked. They also give the new copy time to remove itself.
        w.world.loadScene(scene);
        w.run(0.2f);
        EXPECT_EQ(w.world.currentScene(), scene);
        int players = 0;
        // Adds one for each root object that carries the component.
        for (auto& r : w.world.roots()) players += r->getComponent<BGMControl>() != nullptr;
        EXPECT_EQ(players, 1);
        EXPECT_EQ(BGMControl::Instance, first);
        EXPECT_TRUE(first->AS->isPlaying());
    }
    EXPECT_NE(w.world.findRoot("Ground"), nullptr);
    EXPECT_EQ(w.clips("track"), std::vector<std::string>{playing}) << "music is not restarted";

    // The copies never took over the volume hook.
    PlayerDataControl::playerdata.usersetting.musicvolume = 90;
    // The hook is shared by the whole process. Had a copy put itself there, the first player would
    // not get the new volume of 90 / 100.
    PlayerDataControl::musicVolumeChanged();
    EXPECT_FLOAT_EQ(first->AS->volume, 0.9f);
}

TEST(BGMControl, InstanceAndHookGoWithThePlayer) {
    {
        // The inner block ends this world, and its player with it, so the checks after the block
        // see what is left in the static members.
        MusicWorld w;
        w.spawn(tracks(1, 1.0f));
        ASSERT_NE(BGMControl::Instance, nullptr);
        ASSERT_TRUE(PlayerDataControl::musicVolumeChanged);
    }
    EXPECT_EQ(BGMControl::Instance, nullptr);
    EXPECT_FALSE(PlayerDataControl::musicVolumeChanged);
    // A later world gets a player of its own.
    MusicWorld w;
    // The earlier player must leave nothing behind, or this one would take itself for a second
    // copy and give way.
    BGMControl* b = w.spawn(tracks(1, 1.0f));
    EXPECT_EQ(BGMControl::Instance, b);
}

TEST(BGMControl, MusicVolumeFromSettingsAndTheHook) {
    struct Case {
        float stored, expect;
    };
    // The stored value is divided by 100 and held between 0 and 1: 250 gives 1 and -5 gives 0. NaN
    // fails every comparison, so a plain range check could let it through; it has to end as
    // silence.
    for (const Case& c : std::vector<Case>{{25, 0.25f}, {0, 0}, {100, 1}, {250, 1}, {-5, 0},
                                           {std::numeric_limits<float>::quiet_NaN(), 0}}) {
        SCOPED_TRACE(c.stored);
        // Starts at 0.6, which no case expects, so a hook that did nothing would fail in every
        // row.
        MusicWorld w(60);
        BGMControl* b = w.spawn(tracks(1, 5.0f));
        w.world.runFrame(0.02f);
        EXPECT_FLOAT_EQ(b->AS->volume, 0.6f);
        PlayerDataControl::playerdata.usersetting.musicvolume = c.stored;
        // The setting is a plain field; calling the hook is what tells the player to read it
        // again.
        PlayerDataControl::musicVolumeChanged();
        EXPECT_FLOAT_EQ(b->AS->volume, c.expect);
    }
}

TEST(BGMControl, SetBGMsFadesOutInRealTimeThenPlaysTheTrack) {
    // A music volume of 50 means the fade starts from 0.5.
    MusicWorld w(50);
    BGMControl* b = w.spawn(tracks(2, 20.0f));
    w.world.runFrame(0.1f);
    b->SetBGMs(1);
    EXPECT_TRUE(b->fading());
    w.run(5.0f, 0.1f);
    // Half the fade is over after 5 s, so the whole takes 10 s. The source plays the product of
    // the two factors: 0.5 of the fade times 0.5 of the setting is 0.25.
    EXPECT_NEAR(b->volumeratio, 0.5f, 0.02f);
    EXPECT_NEAR(b->AS->volume, 0.25f, 0.01f);

    // The hook does not interrupt the fade; the fade goes on from the new volume.
    PlayerDataControl::playerdata.usersetting.musicvolume = 80;
    PlayerDataControl::musicVolumeChanged();
    EXPECT_NEAR(b->AS->volume, 0.25f, 0.01f);
    w.world.runFrame(0.1f);
    // The next frame multiplies the fade by the new setting, so with the ratio near 0.49 the
    // volume goes to about 0.39.
    EXPECT_NEAR(b->AS->volume, b->volumeratio * 0.8f, 0.001f);
    // Brings the total to about 10.3 s, just past the end of the fade.
    w.run(5.2f, 0.1f);
    EXPECT_FALSE(b->fading());
    EXPECT_FLOAT_EQ(b->AS->volume, 0.0f) << "the fade ends silent, never negative";
    EXPECT_TRUE(b->AS->isPlaying()) << "the old track runs on, silent";
    // Counted after the fade, so the check below proves that exactly one track starts, and only
    // after the silence.
    size_t before = w.clips("track").size();

    w.run(1.9f, 0.1f);  // 12 s of game time after the call
    ASSERT_EQ(w.clips("track").size(), before + 1);
    EXPECT_EQ(w.clips("track").back(), "track1");
    // The fade factor has to return to 1, or the new track would stay silent; the volume is then
    // the setting alone, 80 / 100.
    EXPECT_FLOAT_EQ(b->volumeratio, 1.0f);
    EXPECT_FLOAT_EQ(b->AS->volume, 0.8f);

    // A track that does not exist changes nothing.
    b->SetBGMs(2);
    // With two tracks the valid indexes are 0 and 1, so the two calls try one step past each end.
    b->SetBGMs(-1);
    EXPECT_FALSE(b->fading());
    EXPECT_EQ(b->nextmusic, 1);
}

TEST(BGMControl, EveryNamedSoundPlaysOnItsOwnSourceAndIsCleanedUp) {
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE("time scale " + std::to_string(scale));
        MusicWorld w(40, 80);
        // At scale 0 the clean-up can only come if it is timed in real time.
        w.world.time().timeScale = scale;
        BGMControl* b = w.spawn(tracks(1, 30.0f));
        w.world.runFrame(0.02f);
        // Drops the event of the music track, so that index 0 below is the first effect.
        w.sounds.clear();
        for (const std::string& n : BGMControl::effectNames()) b->playsound(n);
        b->playsound("high");  // the same effect twice overlaps
        // Six names and one repeat. No frame has run since the calls, so each sound starts inside
        // playsound itself.
        ASSERT_EQ(w.sounds.size(), 7u);
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(w.sounds[i]["clip"], "fx " + BGMControl::effectNames()[i]);
        EXPECT_EQ(w.sounds[6]["clip"], "fx high");
        for (auto& s : w.sounds) EXPECT_FLOAT_EQ(s["volume"].get<float>(), 0.8f);
        ASSERT_EQ(b->audioSources.size(), 7u);
        w.world.runFrame(0.05f);
        for (auto& s : b->audioSources) EXPECT_TRUE(s->isPlaying()) << "effects overlap";
        // Seven effect sources and the one for music.
        EXPECT_EQ(w.sourceCount(*b), 8u);

        // The longest effect is 0.4 s; each clean-up comes 0.1 s after its clip.
        w.run(0.6f, 0.05f);
        // Both the list and the components on the object must shrink, or old sources would pile up
        // with every sound played.
        EXPECT_TRUE(b->audioSources.empty());
        EXPECT_EQ(w.sourceCount(*b), 1u) << "only the music player is left";
        EXPECT_TRUE(b->AS->isPlaying());
    }
}

TEST(BGMControl, CleanUpRemovesOnlyFinishedSources) {
    MusicWorld w;
    BGMControl* b = w.spawn(tracks(1, 30.0f));
    w.world.runFrame(0.02f);
    b->playsound("ready");  // 0.4 s, clean-up 0.5 s later
    w.world.runFrame(0.05f);
    b->playsound("low");  // 0.15 s, clean-up 0.25 s later
    // Counted from the start of "ready", "low" is cleaned up at 0.05 + 0.25 = 0.30 s, when "ready"
    // still has 0.1 s to play. This stops at about 0.40 s, before the clean-up of "ready" at 0.5
    // s.
    w.run(0.35f, 0.05f);
    // The "low" clean-up came while "ready" still played: "low" went, "ready" stays.
    ASSERT_EQ(b->audioSources.size(), 1u);
    EXPECT_EQ(b->audioSources[0]->clip->name(), "fx ready");
    // Goes on to about 0.7 s, past the second clean-up.
    w.run(0.3f, 0.05f);
    EXPECT_TRUE(b->audioSources.empty());
}

TEST(BGMControl, LowPlaysRaisedOnceAfterSetpitch) {
    MusicWorld w;
    BGMControl* b = w.spawn(tracks(1, 30.0f));
    w.world.runFrame(0.02f);
    // From here on the list holds effects only, so the pitches can be compared by position.
    w.sounds.clear();
    const float raised = 1.4983071f;
    b->playsound("low");
    b->setpitch();
    b->playsound("high");  // other effects neither use nor clear the raise
    b->playsound("low");
    b->playsound("low");
    b->setpitch();
    b->setpitch();  // twice is still one raised sound
    b->playsound("low");
    b->playsound("low");
    std::vector<float> pitches;
    for (auto& s : w.sounds) pitches.push_back(s["pitch"].get<float>());
    // In order: "low" before the raise, "high" untouched, "low" raised, "low" normal again, "low"
    // raised once after two calls, "low" normal.
    EXPECT_EQ(pitches, (std::vector<float>{1, 1, raised, 1, raised, 1}));
    EXPECT_FLOAT_EQ(b->shiftpitch, raised);
    // The flag is used up by the raised sound, while `shiftpitch` keeps its value for the next
    // time.
    EXPECT_FALSE(b->pitched);
}

TEST(BGMControl, UnknownNamesAndMissingClipsPlayNothing) {
    MusicWorld w;
    std::vector<tp::ClipPtr> fx = effects();
    fx[3] = nullptr;  // "bad thing" without a clip
    fx.resize(5);     // and no "ready"
    BGMControl* b = w.spawn(tracks(1, 30.0f), fx);
    w.world.runFrame(0.02f);
    w.sounds.clear();
    // Set before the bad names so that the check of `pitched` shows whether a sound that never
    // played uses up the raise.
    b->setpitch();
    // Names must match exactly: a capital letter or a trailing space makes a name unknown. The
    // last two are real names whose clip is null or past the end of the shortened list.
    for (const char* n : {"", "Low", "medium", "low ", "bad thing", "ready"}) b->playsound(n);
    EXPECT_TRUE(w.sounds.empty());
    EXPECT_TRUE(b->audioSources.empty());
    // Only the music source is there, so no empty source was added for a sound that could not
    // play.
    EXPECT_EQ(w.sourceCount(*b), 1u);
    EXPECT_TRUE(b->pitched) << "nothing played, so the raise is still pending";
    // An effect that still has its clip must play as before, so the silence above comes from the
    // names and not from a broken player.
    b->playsound("end");
    EXPECT_EQ(w.sounds.size(), 1u);
}

TEST(BGMControl, WithoutTracksOnlyEffectsPlay) {
    MusicWorld w;
    BGMControl* b = w.spawn({});
    // Longer than the 2.5 s gap between tracks, so an attempt to start one would fall within this
    // time.
    w.run(6.0f, 0.1f);
    EXPECT_TRUE(w.clips("track").empty());
    EXPECT_FALSE(b->AS->isPlaying());
    // Even index 0 is out of range for an empty list, so no fade may begin towards it.
    b->SetBGMs(0);
    EXPECT_FALSE(b->fading());
    b->playsound("good thing");
    EXPECT_EQ(w.clips("fx good thing").size(), 1u);
}

TEST(BGMControl, ConsoleReadsFieldsAndPlaysSounds) {
    MusicWorld w;
    w.spawn(tracks(1, 30.0f));
    w.world.runFrame(0.02f);
    w.sounds.clear();
    // The object and its component share one name, so it is written twice. The quotes keep the
    // effect name, which has a space, as a single argument.
    EXPECT_TRUE(w.console.execute("call BGMControl BGMControl playsound \"good thing\""));
    EXPECT_TRUE(w.console.execute("call BGMControl BGMControl setpitch"));
    EXPECT_TRUE(w.console.execute("call BGMControl BGMControl playsound low"));
    ASSERT_EQ(w.sounds.size(), 2u);
    EXPECT_EQ(w.sounds[0]["clip"], "fx good thing");
    EXPECT_FLOAT_EQ(w.sounds[1]["pitch"].get<float>(), 1.4983071f);
    // No frame has run since the two sounds began, so neither has been cleaned up yet. The value
    // comes back as text in a "reply" event.
    EXPECT_TRUE(w.console.execute("get BGMControl BGMControl liveSounds"));
    ASSERT_FALSE(w.replies.empty());
    EXPECT_EQ(w.replies.back()["text"], "2");
    // An argument that is not a number makes the command fail, so the player is not called with a
    // made-up index.
    EXPECT_FALSE(w.console.execute("call BGMControl BGMControl SetBGMs x"));
}

TEST(BGMControl, GamePlayerHoldsTheGameMusicAndEffectsInTableOrder) {
    TETRAPOD_SKIP_UNDER_EMULATION("synthesising the music tracks takes many minutes in qemu-user");
    MusicWorld w;
    // Called without clips, so the player gets the game's own music and effects.
    tp::GameObject* o = tetrapod::spawnMusicPlayer(w.world);
    BGMControl* b = o->getComponent<BGMControl>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(o->name(), "BGMControl");
    EXPECT_TRUE(o->survivesSceneLoad());
    // Effects are found by their place in the list, so the sizes must agree before the loop
    // indexes both.
    ASSERT_EQ(b->sounds.size(), BGMControl::effectNames().size());
    for (size_t i = 0; i < b->sounds.size(); ++i)
        EXPECT_EQ(b->sounds[i], tetrapod::GameClips::get(BGMControl::effectNames()[i])) << i;
    // The tracks render in the background; frames go on meanwhile, and the
    // chosen one starts as soon as it is there.
    auto* loader = o->getComponent<tetrapod::MusicLoader>();
    ASSERT_NE(loader, nullptr) << "nothing rendered yet in this process";
    w.world.runFrame(0.02f);
    // Rendering takes real time, which runFrame does not spend, hence the sleep. The frames let
    // finished tracks be taken in, and the 3000 turns end the wait after some 30 s.
    for (int i = 0; i < 3000 && loader->pending() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        w.world.runFrame(0.02f);
    }
    ASSERT_EQ(loader->pending(), 0);
    EXPECT_EQ(b->BGMs, tetrapod::GameClips::musicTracks()) << "the same clips the process keeps";
    ASSERT_TRUE(b->AS->isPlaying());
    // `nextmusic` is an index into the loaded list, and the clip that plays must be the very one
    // at that place.
    EXPECT_EQ(b->AS->clip, b->BGMs[size_t(b->nextmusic)]);
}
