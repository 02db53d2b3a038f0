// Short-lived sound players: each sound gets its own player, which is removed
// once its clip has ended, on the scaled or the real clock.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/one_shot_players.h"
#include "engine/core/event_stream.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "audio_test_util.h"

using namespace tp;

namespace {
struct Owner : Component {
    OneShotPlayers shots;
};

struct ShotWorld {
    World world;
    Owner* owner = nullptr;
    explicit ShotWorld(OneShotPlayers::Cleanup c) {
        world.addSystem(std::make_unique<AudioSystem>(true));
        owner = world.createObject("Speaker")->addComponent<Owner>();
        owner->shots = OneShotPlayers(std::move(c));
    }
    size_t players() const { return owner->gameObject().getComponents<AudioSource>().size(); }
    void run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.01f) world.runFrame(0.01f);
    }
};
}  // namespace

TEST(OneShotTest, EachSoundPlaysOnItsOwnPlayerWhichGoesAfterTheClip) {
    ShotWorld w({0.05f, TimeKind::Scaled, "cleanUp"});
    std::vector<std::string> sounds;
    int sink = EventStream::addSink([&](const std::string& l) { sounds.push_back(l); });
    AudioSource* a = w.owner->shots.play(*w.owner, audiotest::sine("short", 440, 0.1f), 0.5f, 1.5f);
    AudioSource* b = w.owner->shots.play(*w.owner, audiotest::sine("long", 440, 0.3f));
    EventStream::removeSink(sink);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(sounds.size(), 2u) << "every sound is announced";
    EXPECT_FLOAT_EQ(a->volume, 0.5f);
    EXPECT_FLOAT_EQ(a->pitch, 1.5f);
    EXPECT_EQ(w.players(), 2u);
    EXPECT_TRUE(w.owner->isInvoking("cleanUp"));
    EXPECT_EQ(w.owner->shots.play(*w.owner, nullptr), nullptr) << "no clip, no player";

    // "short" at 1.5x pitch ends at ~0.067 s; its clean-up is due at 0.15 s.
    w.run(0.12f);
    EXPECT_EQ(w.players(), 2u) << "no clean-up before its time";
    w.run(0.05f);
    EXPECT_EQ(w.players(), 1u);
    ASSERT_EQ(w.owner->shots.size(), 1u);
    EXPECT_EQ(w.owner->shots[0].get(), b);
    w.run(0.2f);
    EXPECT_EQ(w.players(), 0u);
    EXPECT_TRUE(w.owner->shots.empty());
}

TEST(OneShotTest, ACleanUpRemovesOnlyAFinishedPlayerAndFollowsItsClock) {
    for (TimeKind clock : {TimeKind::Scaled, TimeKind::Real}) {
        const bool real = clock == TimeKind::Real;
        SCOPED_TRACE(real ? "real time" : "scaled time");
        ShotWorld w({0.1f, clock, "cleanUp"});
        w.world.time().timeScale = 0;  // paused: sounds still play on real time
        w.owner->shots.play(*w.owner, audiotest::sine("long", 440, 0.4f));
        w.run(0.05f);
        w.owner->shots.play(*w.owner, audiotest::sine("short", 440, 0.05f));
        // The short sound's clean-up comes while the long one still plays: only
        // the finished one goes, and only on the clock that runs while paused.
        w.run(0.2f);
        ASSERT_EQ(w.owner->shots.size(), real ? 1u : 2u);
        EXPECT_EQ(w.owner->shots[0]->clip->name(), "long");
        w.run(0.4f);
        EXPECT_EQ(w.players(), real ? 0u : 2u);
        w.world.time().timeScale = 1;
        w.run(0.6f);
        EXPECT_EQ(w.players(), 0u) << "scaled clean-ups run once time moves again";
    }
}
