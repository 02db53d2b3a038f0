#pragma once
// The physics system of one World: a Bullet world of its own (nothing shared
// between Worlds), stepped once per fixed step in equal substeps, after the
// components' fixedUpdate. After each step it writes body poses back to the
// objects and delivers contact and trigger events (begin once, then stay
// every step) to both sides' objects.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/physics/layer_table.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_state.h"

namespace tp {

class Console;
class Collider;
class RigidBody;
class ConfigurableJoint;

class PhysicsWorld : public System {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    // The physics of a world, or null.
    static PhysicsWorld* of(World& world) { return world.system<PhysicsWorld>(); }
    static PhysicsWorld* current();

    // --- settings ---
    // Chosen by measurement (docs/architecture.md, Physics): with three
    // substeps a whipped leg stays dented into the ground for more than a
    // step, with fewer iterations a stiffly driven leg's joints stretch close
    // to 2 cm; each iteration more costs about 6 % of a step.
    static constexpr int kDefaultSubsteps = 4;
    static constexpr int kDefaultSolverIterations = 8;
    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g);
    int substeps() const { return substeps_; }
    void setSubsteps(int n);           // 1..16
    int solverIterations() const { return iterations_; }
    void setSolverIterations(int n);

    // Layer names and collision matrix of this world.
    const LayerTable& layers() const;
    // Names a layer (see LayerTable::add; throws LayerError on a conflict).
    void registerLayer(int index, std::string_view name);
    void ignoreLayerCollision(int a, int b, bool ignore);
    bool getIgnoreLayerCollision(int a, int b) const;
    void ignoreCollision(Collider* a, Collider* b, bool ignore);
    bool getIgnoreCollision(Collider* a, Collider* b) const;

    // --- queries ---
    std::vector<Collider*> overlapSphere(Vec3 center, float radius, uint32_t layerMask, bool includeTriggers);
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                 bool hitTriggers);

    // --- stepping ---
    // One fixed step of `dt` seconds (the World calls it through physicsStep).
    void step(float dt);
    // Brings the simulation up to date with the scene (new, removed or moved
    // parts) without stepping; queries do this themselves.
    void sync();

    // --- debug view and figures ---
    bool debugDraw() const { return debugDraw_; }
    void setDebugDraw(bool on) { debugDraw_ = on; }
    void drawDebug() const;  // collider outlines and joint frames via DebugDraw
    size_t bodyCount() const;
    size_t colliderCount() const;
    size_t jointCount() const;  // simulated joints
    double lastStepMicros() const { return lastStepMicros_; }
    uint64_t stepCount() const { return steps_; }
    // Hash of every body's pose and velocities, for determinism checks.
    uint64_t stateHash() const;

    // --- snapshots (see physics_state.h) ---
    // Between steps. Both are sync points: stepping on after either is the same.
    PhysicsState saveState();
    // Fails, changing nothing, when the world's bodies, joints or colliders
    // differ from the snapshot's (count or object paths); `error` says which.
    bool restoreState(const PhysicsState& state, std::string& error);

    // System hooks.
    void physicsStep(World& w) override;
    void render(World& w) override;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    World& world_;
    std::unique_ptr<Impl> impl_;
    Vec3 gravity_{0, -9.81f, 0};
    int substeps_ = kDefaultSubsteps;
    int iterations_ = kDefaultSolverIterations;
    bool debugDraw_ = false;
    double lastStepMicros_ = 0;
    uint64_t steps_ = 0;
};

// Adds the physics system to a world and its console commands
// (physics-debug on|off, physics-info).
PhysicsWorld& installPhysics(World& world, Console& console);
// Adds the physics system only (tests, tools without a console).
PhysicsWorld& installPhysics(World& world);

}  // namespace tp
