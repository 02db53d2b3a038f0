// Impact knocks of legs and balls: the volume from speed and the sound volume,
// the 0.1 s double-sound guard, the sound-list clean-up, and the rest pose.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "game/arena/Legs1.h"
#include "game/arena/StoneBallA.h"
#include "game/menu/PlayerDataControl.h"

using tetrapod::ImpactSound;
using tetrapod::PlayerDataControl;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

// Changes the player's sound volume for one scope. The setting is static and shared by all tests,
// so the old value is saved by the member initialiser, before the constructor body overwrites it,
// and put back on destruction, even when an ASSERT leaves the test early.
struct SoundVolume {
    float saved = PlayerDataControl::playerdata.usersetting.soundvolume;
    explicit SoundVolume(float v) { PlayerDataControl::playerdata.usersetting.soundvolume = v; }
    ~SoundVolume() { PlayerDataControl::playerdata.usersetting.soundvolume = saved; }
};

// A mono clip of constant samples at 48 kHz; its length is what counts, since it decides when a
// player is finished. 0.2 s gives 9600 samples.
tp::ClipPtr shortClip(float seconds) {
    return tp::AudioClip::fromSamples("knock", std::vector<float>(size_t(seconds * 48000), 0.1f), 1, 48000);
}

struct BallWorld {
    tp::World world;
    BallWorld() {
        tp::PhysicsWorld& pw = tp::installPhysics(world);
        pw.setGravity({0, -9.81f, 0});
        world.createObject("Ground")->addComponent<tp::PlaneCollider>();
    }
    // The fields are set before the first frame runs, so the ball is complete when its first
    // contact arrives. With a radius of 0.1, a ball placed at height 0.5 has 0.4 m to fall.
    tetrapod::StoneBallA* ball(tp::Vec3 at, bool isbottom, tp::ClipPtr clip) {
        tp::GameObject* o = world.createObject("Ball");
        o->transform().setPosition(at);
        o->addComponent<tp::RigidBody>()->setMass(1);
        auto* col = o->addComponent<tp::SphereCollider>();
        col->setRadius(0.1f);
        col->setBounciness(0.6f);
        auto* s = o->addComponent<tetrapod::StoneBallA>();
        s->isbottom = isbottom;
        s->clip = std::move(clip);
        return s;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(kFrame);
    }
};
}  // namespace

TEST(ImpactSound, VolumeFollowsSpeedAndSoundVolume) {
    struct Case {
        float speed, soundvolume, expect;
    };
    // Volume is speed / 0.8, capped at 1, times soundvolume / 100. For example 0.4 / 0.8 = 0.5,
    // halved to 0.25 at sound volume 50, while 3.0 is capped at 1.
    for (const Case& c : std::vector<Case>{
             {0.4f, 100, 0.5f}, {0.8f, 100, 1.0f}, {3.0f, 100, 1.0f}, {0.4f, 50, 0.25f}, {2.0f, 0, 0.0f}, {0, 80, 0}}) {
        EXPECT_FLOAT_EQ(ImpactSound::impactVolume(c.speed, 0.8f, c.soundvolume), c.expect)
            << c.speed << " m/s at sound volume " << c.soundvolume;
    }
    // The networked stone's factor, min(f x 0.5, 1): full volume at 2 m/s.
    EXPECT_FLOAT_EQ(ImpactSound::impactVolume(1.0f, 2.0f, 100), 0.5f);
    EXPECT_FLOAT_EQ(ImpactSound::impactVolume(2.0f, 2.0f, 100), 1.0f);
}

TEST(ImpactSound, PlaysOnceWithinTheGuardAndCleansUp) {
    SoundVolume sv(60);
    BallWorld w;
    // Dropped from 2 m, the ball falls only about 1 m in the 27 frames of this test, so no ground
    // contact adds a sound to the two asked for here.
    auto* s = w.ball({0, 2, 0}, true, shortClip(0.2f));
    s->playsound(0.4f);
    ASSERT_EQ(s->audioSources.size(), 1u);
    EXPECT_FLOAT_EQ(s->audioSources[0]->volume, 0.5f * 0.6f);
    EXPECT_TRUE(s->audioSources[0]->isPlaying());
    EXPECT_FALSE(s->isbottom) << "quiet for 0.1 s";
    // Seven frames are about 0.117 s: past the guard, but before the first player is cleaned up at
    // 0.2 + 0.05 = 0.25 s, so the second sound lands at index 1.
    w.frames(7);  // > 0.1 s
    EXPECT_TRUE(s->isbottom);
    s->playsound(2.0f);
    EXPECT_FLOAT_EQ(s->audioSources[1]->volume, 0.6f);
    // Each clean-up removes only the first finished player, 0.05 s after a clip's end.
    w.frames(10);
    // After 17 frames, about 0.283 s, the first player is gone. The second started at about 0.117
    // s and is due at about 0.367 s, so it goes within the next ten frames.
    EXPECT_EQ(s->audioSources.size(), 1u);
    w.frames(10);
    EXPECT_TRUE(s->audioSources.empty());
    EXPECT_TRUE(s->gameObject().getComponents<tp::AudioSource>().empty()) << "finished players are destroyed";
}

TEST(ImpactSound, RealContactsSoundOnceAndOnlyWhenAllowed) {
    SoundVolume sv(100);
    BallWorld w;
    auto* sounding = w.ball({0, 0.5f, 0}, true, shortClip(1.0f));
    auto* quiet = w.ball({2, 0.5f, 0}, false, shortClip(0.05f));
    // The landing comes after about 0.29 s. With bounciness 0.6 the ball leaves at about 1.7 m/s
    // and is back near 0.63 s, after the 0.5 s run here, so one landing is expected.
    w.frames(30);  // falls ~0.4 m, lands at ~2.8 m/s and bounces
    EXPECT_EQ(sounding->soundsPlayed(), 1);
    EXPECT_EQ(quiet->soundsPlayed(), 0) << "a part whose isbottom is clear never sounds";
    // The one-second clip is still playing after 0.5 s, so its player has not been cleaned up yet.
    ASSERT_FALSE(sounding->audioSources.empty());
    EXPECT_GT(sounding->audioSources[0]->volume, 0.0f);
    EXPECT_LE(sounding->audioSources[0]->volume, 1.0f);
}

TEST(Legs1, ResetPosRestoresTheRestPose) {
    tp::World world;
    tp::GameObject* parent = world.createObject("Chair");
    tp::GameObject* leg = world.createObject("Leg", parent);
    leg->transform().setLocalPosition({0.2f, -0.3f, 0.1f});
    leg->transform().setLocalRotation(tp::Quat::euler(10, 0, 0));
    auto* l = leg->addComponent<tetrapod::Legs1>();
    // The component has to run a frame while the leg is still in its rest pose; moving the leg
    // first would leave it no such pose to go back to.
    world.runFrame(kFrame);
    leg->transform().setLocalPosition({5, 5, 5});
    leg->transform().setLocalRotation(tp::Quat::euler(0, 90, 0));
    l->resetPos();
    // The pose is local to the parent, and it must come back exactly, with no tolerance.
    EXPECT_EQ(leg->transform().localPosition(), tp::Vec3(0.2f, -0.3f, 0.1f));
    EXPECT_EQ(leg->transform().localRotation(), tp::Quat::euler(10, 0, 0));
}
