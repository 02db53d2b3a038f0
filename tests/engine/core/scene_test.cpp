// Scene registry, deferred loads, survivors of a load.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

using namespace tp;

namespace {
struct Marker : Component {
    // Static, so the count outlives the component it describes. It also lasts from test to test,
    // so a test must set it to 0 first.
    static inline int destroyed = 0;
    void onDestroy() override { ++destroyed; }
};
}  // namespace

TEST(Scenes, LoadIsDeferredToFrameEndAndKeepsSurvivors) {
    World w;
    Marker::destroyed = 0;
    w.registerScene("One", [](World& world) { world.createObject("A")->addComponent<Marker>(); });
    w.registerScene("Two", [](World& world) { world.createObject("B"); });
    w.loadSceneNow("One");
    EXPECT_EQ(w.currentScene(), "One");
    GameObject* music = w.createObject("Music");
    w.dontDestroyOnLoad(music);

    struct Loader : Component {
        void update() override {
            gameObject().world().loadScene("Two");
            stillHere = gameObject().world().findRoot("A") != nullptr;
        }
        bool stillHere = false;
    };
    auto* loader = w.findRoot("A")->addComponent<Loader>();
    // The scene change destroys the loader and leaves the raw pointer dangling; the Ref can still
    // be tested afterwards.
    Ref<Loader> lr = loader;
    // One frame covers both halves: update() asks for "Two", and the switch is done when runFrame
    // returns.
    w.runFrame(0.01f);
    EXPECT_EQ(w.currentScene(), "Two");
    EXPECT_FALSE(lr) << "old scene objects are gone";
    EXPECT_EQ(Marker::destroyed, 1);
    EXPECT_NE(w.findRoot("B"), nullptr);
    // Comparing pointers shows that the same object was carried over, not a new one with the same
    // name.
    EXPECT_EQ(w.findRoot("Music"), music);
}

TEST(Scenes, UnknownSceneChangesNothing) {
    World w;
    w.registerScene("One", [](World& world) { world.createObject("A"); });
    w.loadSceneNow("One");
    w.loadScene("Nope");
    w.runFrame(0.01f);
    EXPECT_EQ(w.currentScene(), "One");
    EXPECT_NE(w.findRoot("A"), nullptr);
}
