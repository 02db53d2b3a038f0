// Bodies are drawn between their last two fixed steps: with 60 Hz frames over
// 50 Hz physics a falling body moves on screen every frame, a mesh on a body
// moves with it, and a teleport is drawn at once instead of swept.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_queue.h"

namespace tp {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct FallingBody {
    World world;
    GameObject* ball = nullptr;
    GameObject* marker = nullptr;  // a mesh on a child of the body
    FallingBody() {
        installPhysics(world).setGravity({0, -9.81f, 0});
        GameObject* cam = world.createObject("Camera");
        cam->transform().setPosition({0, 0, -30});
        cam->addComponent<Camera>();
        ball = world.createObject("Ball");
        ball->transform().setPosition({0, 5, 10});
        ball->addComponent<SphereCollider>();
        ball->addComponent<RigidBody>();
        ball->addComponent<MeshRenderer>()->setPrimitive(Primitive::Sphere);
        marker = world.createObject("Marker", ball);
        marker->transform().setLocalPosition({0, 1, 0});
        marker->addComponent<MeshRenderer>()->setPrimitive(Primitive::Box);
    }
    // Heights of the drawn instances (the queue's model matrices), highest first.
    std::vector<float> drawnHeights() {
        RenderQueue q;
        q.build(world, 16.0f / 9.0f);
        std::vector<float> ys;
        for (const InstanceData& d : q.instances) ys.push_back(d.model[13]);
        std::sort(ys.rbegin(), ys.rend());
        return ys;
    }
};

TEST(DrawnPose, AFallingBodyAndItsChildMoveOnScreenEveryFrame) {
    FallingBody s;
    s.world.runFrame(kFrame);
    std::vector<float> last = s.drawnHeights();
    ASSERT_EQ(last.size(), 2u);
    int framesWithoutStep = 0;
    for (int i = 0; i < 60; ++i) {
        uint64_t steps = s.world.time().fixedStepCount;
        s.world.runFrame(kFrame);
        if (s.world.time().fixedStepCount == steps) ++framesWithoutStep;
        std::vector<float> now = s.drawnHeights();
        ASSERT_EQ(now.size(), 2u);
        EXPECT_LT(now[0], last[0]) << "frame " << i;  // the marker, one metre above
        EXPECT_LT(now[1], last[1]) << "frame " << i;
        EXPECT_NEAR(now[0] - now[1], 1.0f, 1e-4f);
        // Never ahead of the simulation: at most the last stepped pose.
        EXPECT_GE(now[1], s.ball->transform().position().y - 1e-4f);
        last = now;
    }
    EXPECT_GE(framesWithoutStep, 9);  // one frame in six runs no step
}

TEST(DrawnPose, ATeleportIsDrawnAtOnceAndNotSwept) {
    FallingBody s;
    for (int i = 0; i < 30; ++i) s.world.runFrame(kFrame);
    s.ball->transform().setPosition({0, 15, 10});
    // Moved since the last step: drawn where it is now.
    EXPECT_FLOAT_EQ(s.drawnHeights()[1], 15.0f);
    // The next steps start from the new place: every drawn height stays near it.
    for (int i = 0; i < 6; ++i) {
        s.world.runFrame(kFrame);
        float y = s.drawnHeights()[1];
        EXPECT_LE(y, 15.0f);
        EXPECT_GT(y, 13.0f);  // falling from there, not sweeping up from below
    }
}

TEST(DrawnPose, ObjectsMovedEveryFrameAreDrawnWhereTheyAre) {
    FallingBody s;
    GameObject* free = s.world.createObject("Free");
    for (int i = 0; i < 20; ++i) {
        free->transform().setPosition({float(i), 0, 0});
        s.world.runFrame(kFrame);
        Pose p = s.world.poses().drawnPose(free->transform());
        EXPECT_FLOAT_EQ(p.position.x, float(i));
    }
}

}  // namespace
}  // namespace tp
