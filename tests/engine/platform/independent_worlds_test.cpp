// Two worlds in one process, as a host and a client will be: each steps with
// its own time, physics, input, random source, render settings, draw lists and
// buses, and the static helpers called from a component read the component's
// own world.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/camera/orbit_camera_rig.h"
#include "engine/core/control_events.h"
#include "engine/core/debug_draw.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/ui_draw_list.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/render_settings.h"

namespace tp {
namespace {

// What a component sees of "its" world through the static helpers.
struct Seen {
    float fixedDelta = 0, frameDelta = 0, timeScale = 0;
    Vec3 gravity;
    bool spacePressed = false;
    Camera* mainCamera = nullptr;
    const UiDrawList* drawList = nullptr;
    size_t debugLines = 0;
    Color sky;
    int fixedSteps = 0;
};

class Probe : public Component {
public:
    Seen seen;
    void fixedUpdate() override {
        ++seen.fixedSteps;
        seen.fixedDelta = Time::fixedDeltaTime();
        seen.gravity = Physics::gravity();
        DebugDraw::line({0, 0, 0}, {0, 1, 0});
    }
    void update() override {
        seen.frameDelta = Time::deltaTime();
        seen.timeScale = Time::timeScale();
        seen.spacePressed = Input::isPressed("<Keyboard>/space");
        seen.mainCamera = Camera::main();
        seen.drawList = &uiDrawList();
        seen.debugLines = DebugDraw::lines().size();
        seen.sky = RenderSettings::current().skyColor;
    }
};

struct Side {
    std::unique_ptr<World> world = std::make_unique<World>();
    Probe* probe = nullptr;
    RigidBody* ball = nullptr;
    Camera* camera = nullptr;
    int controlEvents = 0;

    Side(float fixedDelta, float timeScale, Vec3 gravity, Color sky) {
        World& w = *world;
        w.time().fixedDeltaTime = fixedDelta;
        w.time().timeScale = timeScale;
        w.addSystem(std::make_unique<InputSystem>(w));
        installPhysics(w).setGravity(gravity);
        RenderSettings::of(w).skyColor = sky;
        ControlEvents::addListener(w, [this](const ControlEvent&) { ++controlEvents; });
        probe = w.createObject("Probe")->addComponent<Probe>();
        GameObject* b = w.createObject("Ball");
        b->transform().setPosition({0, 10, 0});
        b->addComponent<SphereCollider>();
        ball = b->addComponent<RigidBody>();
        camera = w.createObject("Camera")->addComponent<Camera>();
    }
};

TEST(IndependentWorlds, EachComponentReadsItsOwnWorldWhileTheyStepSideBySide) {
    Side host(0.02f, 1.0f, {0, -9.81f, 0}, Color(1, 0, 0));
    Side client(1.0f / 60.0f, 0.5f, {0, -1.62f, 0}, Color(0, 0, 1));

    // A press through the client's own input reaches only the client.
    {
        WorldScope scope(*client.world);
        Input::queueControl("<Keyboard>/space", true, kSourceKeyboard);
    }
    for (int i = 0; i < 60; ++i) {
        host.world->runFrame(1.0f / 50.0f);
        client.world->runFrame(1.0f / 60.0f);
    }

    const Seen& h = host.probe->seen;
    const Seen& c = client.probe->seen;
    EXPECT_FLOAT_EQ(h.fixedDelta, 0.02f);
    EXPECT_FLOAT_EQ(c.fixedDelta, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(h.frameDelta, 1.0f / 50.0f);
    EXPECT_FLOAT_EQ(c.frameDelta, 0.5f / 60.0f);
    EXPECT_FLOAT_EQ(h.timeScale, 1.0f);
    EXPECT_FLOAT_EQ(c.timeScale, 0.5f);
    EXPECT_EQ(h.fixedSteps, 60);
    EXPECT_EQ(c.fixedSteps, 30);  // half speed: one step every other frame
    EXPECT_FLOAT_EQ(h.gravity.y, -9.81f);
    EXPECT_FLOAT_EQ(c.gravity.y, -1.62f);
    EXPECT_FALSE(h.spacePressed);
    EXPECT_TRUE(c.spacePressed);
    EXPECT_EQ(host.controlEvents, 0);
    EXPECT_EQ(client.controlEvents, 1);
    EXPECT_EQ(h.mainCamera, host.camera);
    EXPECT_EQ(c.mainCamera, client.camera);
    EXPECT_NE(h.drawList, c.drawList);
    EXPECT_EQ(h.drawList, &uiDrawList(*host.world));
    EXPECT_EQ(h.sky.r, 1.0f);
    EXPECT_EQ(c.sky.b, 1.0f);
    // Debug lines are the world's own: one per step, kept (no renderer clears them).
    EXPECT_EQ(h.debugLines, 60u);
    EXPECT_EQ(c.debugLines, 30u);

    // Each ball fell under its own gravity for its own simulated time.
    float hostFall = 10 - host.ball->transform().position().y;
    float clientFall = 10 - client.ball->transform().position().y;
    EXPECT_NEAR(hostFall, 0.5f * 9.81f * 1.2f * 1.2f, 0.3f);
    EXPECT_NEAR(clientFall, 0.5f * 1.62f * 0.5f * 0.5f, 0.05f);
}

TEST(IndependentWorlds, EachWorldDrawsItsOwnRandomSequence) {
    World a, b;
    auto draw = [](World& w, int n) {
        WorldScope scope(w);
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(Random::range(0, 1000000));
        return out;
    };
    {
        WorldScope sa(a);
        Random::seed(42);
    }
    {
        WorldScope sb(b);
        Random::seed(42);
    }
    // Draws in one world do not move the other's sequence.
    std::vector<int> a1 = draw(a, 5);
    std::vector<int> bAll = draw(b, 10);
    std::vector<int> a2 = draw(a, 5);
    a1.insert(a1.end(), a2.begin(), a2.end());
    EXPECT_EQ(a1, bAll);
}

TEST(IndependentWorlds, EndingOneWorldLeavesTheOtherWhole) {
    auto survivor = std::make_unique<Side>(0.02f, 1.0f, Vec3{0, -9.81f, 0}, Color(0, 1, 0));
    bool ended = false;
    {
        Side doomed(0.02f, 1.0f, {0, -9.81f, 0}, Color(1, 1, 1));
        doomed.world->atEnd([&] { ended = true; });
        doomed.world->runFrame(0.02f);
    }
    EXPECT_TRUE(ended);
    // The survivor is current again and its registries are intact.
    EXPECT_EQ(World::current(), survivor->world.get());
    survivor->world->runFrame(0.02f);
    EXPECT_EQ(survivor->probe->seen.mainCamera, survivor->camera);
    EXPECT_EQ(survivor->probe->seen.fixedSteps, 1);
}

}  // namespace
}  // namespace tp
