// The small level utilities on a headless world with real physics: colliders
// ignoring each other, objects hung under the arena map, self-removal on
// scaled time.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "game/content/PhysicsLayers.h"
#include "game/course/ColliderIgnorer.h"
#include "game/course/MovetoThere.h"
#include "game/course/SelfDestroy.h"

using namespace tetrapod;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

// Gives each test an empty world with the physics layers installed; no scene is loaded, so tests
// create just the objects they need.
struct Utilities : ::testing::Test {
    tp::World world;
    void SetUp() override {
        tp::Log::setPrintToStderr(false);
        PhysicsLayers::install(world);
    }
    void runFor(double seconds) {
        // Rounds to the nearest frame count, since a quotient just under a whole number would lose
        // a frame if cut off: 0.9 s is 54 frames. The seconds are unscaled.
        for (int i = 0, n = int(std::lround(seconds / kFrame)); i < n; ++i) world.runFrame(kFrame);
    }
};

TEST_F(Utilities, ColliderIgnorerMakesEveryPairIgnoreEachOtherOnceThenGoes) {
    std::vector<tp::BoxCollider*> boxes;
    for (int i = 0; i < 5; ++i) boxes.push_back(world.createObject("Box" + std::to_string(i))->addComponent<tp::BoxCollider>());
    tp::GameObject* holder = world.createObject("Ignorer");
    auto* ci = holder->addComponent<ColliderIgnorer>();
    // Lists four of the five boxes; the last stays out as the control.
    for (int i = 0; i < 4; ++i) ci->Colliders.push_back(boxes[i]);
    ci->Colliders.push_back(boxes[0]);  // a repeat pairs with nothing new
    world.runFrame(kFrame);
    int ignored = 0;
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j) ignored += tp::Physics::getIgnoreCollision(boxes[i], boxes[j]);
    // Four different boxes make 4 × 3 / 2 = 6 pairs, and each ignored pair adds 1.
    EXPECT_EQ(ignored, 6);
    EXPECT_FALSE(tp::Physics::getIgnoreCollision(boxes[0], boxes[4])) << "not in the list";
    // Only the component removes itself; its holder stays.
    EXPECT_EQ(holder->getComponent<ColliderIgnorer>(), nullptr);
}

TEST_F(Utilities, MovetoThereHangsTheObjectUnderTheMapRootKeepingItsPlace) {
    tp::GameObject* map = world.createObject("TheMapisHere");
    map->transform().setPosition({10, 0, 0});
    tp::GameObject* prop = world.createObject("Prop");
    prop->transform().setPosition({1, 2, 3});
    prop->addComponent<MovetoThere>();
    // Gets its component only after the map is destroyed, or the first frame would hang it there
    // too.
    tp::GameObject* lost = world.createObject("Lost");
    world.runFrame(kFrame);
    EXPECT_EQ(prop->parent(), map);
    // The map stands at x 10, so keeping the local position instead would have put the prop at x
    // 11.
    EXPECT_EQ(prop->transform().position(), (tp::Vec3{1, 2, 3}));
    EXPECT_EQ(prop->getComponent<MovetoThere>(), nullptr);

    world.destroyImmediate(map);
    lost->addComponent<MovetoThere>();
    world.runFrame(kFrame);
    EXPECT_EQ(lost->parent(), nullptr) << "no map: it stays a root";
    EXPECT_EQ(lost->getComponent<MovetoThere>(), nullptr);
}

// With a time of 1, the banner lives through 0.9 s, then through 2 s at scale 0 that must not
// count, and goes within the next 0.2 s, at 1.1 s scaled in all.
TEST_F(Utilities, SelfDestroyRemovesItsObjectAfterScaledTime) {
    tp::Ref<tp::GameObject> banner = world.createObject("Banner");
    banner->addComponent<SelfDestroy>()->time = 1;
    runFor(0.9);
    ASSERT_TRUE(banner);
    tp::Time::setTimeScale(0);
    runFor(2);
    EXPECT_TRUE(banner) << "a paused game holds it";
    tp::Time::setTimeScale(1);
    runFor(0.2);
    EXPECT_FALSE(banner);
}

}  // namespace
