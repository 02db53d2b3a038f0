#pragma once
// A headless world with real physics, flat ground and chairs built from their
// templates: what the chair tests drive.
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "game/chair/MC_Control.h"
#include "game/content/PhysicsLayers.h"
#include "game/content/chairs/ChairBuilder.h"

namespace chairtest {

constexpr float kFrame = 1.0f / 60.0f;

struct ChairWorld {
    tp::World world;
    ChairWorld() {
        tp::PhysicsWorld& pw = tetrapod::PhysicsLayers::install(world);
        pw.setGravity({0, -9.81f, 0});
        tp::GameObject* ground = world.createObject("Ground");
        ground->addComponent<tp::PlaneCollider>()->setFriction(0.8f);
    }
    tp::GameObject* spawn(int type, tp::Vec3 at = {}) {
        tp::GameObject* chair = tetrapod::spawnChair(world, type, at);
        frames(1);  // start(): the controller reads its joints
        return chair;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(kFrame);
    }
};

inline bool near(tp::Quat a, tp::Quat b, float eps = 1e-5f) { return std::fabs(std::fabs(a.dot(b)) - 1) < eps; }

}  // namespace chairtest
