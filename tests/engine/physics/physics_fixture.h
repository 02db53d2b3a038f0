#pragma once
// A headless world with real physics stepped through the engine's frame loop
// (one 0.02 s frame = one fixed step), and small scene builders.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace phystest {

struct PhysicsScene {
    tp::World world;
    tp::PhysicsWorld& physics = tp::installPhysics(world);

    void steps(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(world.time().fixedDeltaTime);
    }
    tp::GameObject* ground(float friction = 0.6f) {
        tp::GameObject* g = world.createObject("Ground");
        g->addComponent<tp::PlaneCollider>()->setFriction(friction);
        return g;
    }
    template <class C = tp::SphereCollider>
    tp::GameObject* body(const char* name, tp::Vec3 at, float mass = 1.0f, tp::GameObject* parent = nullptr) {
        tp::GameObject* o = world.createObject(name, parent);
        o->transform().setPosition(at);
        o->addComponent<C>();
        o->addComponent<tp::RigidBody>()->setMass(mass);
        return o;
    }
    tp::GameObject* staticBox(const char* name, tp::Vec3 at, tp::Vec3 size) {
        tp::GameObject* o = world.createObject(name);
        o->transform().setPosition(at);
        o->addComponent<tp::BoxCollider>()->setSize(size);
        return o;
    }
};

inline tp::RigidBody& rb(tp::GameObject* o) { return *o->getComponent<tp::RigidBody>(); }

// Signed twist angle (radians) of a rotation about x.
inline float twistX(tp::Quat q) {
    if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
    return 2 * std::atan2(q.x, q.w);
}

}  // namespace phystest
