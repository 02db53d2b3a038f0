/*
 * Puts a world's public physics calls on top of the Bullet world kept in Impl, which does the
 * actual syncing and stepping. Settings are clamped or range-checked here before they are passed
 * on. A change to layer or pair filtering also marks or refreshes existing objects, so that pairs
 * Bullet already knows are judged again. The owning world drives the simulation through
 * physicsStep, which feeds its fixed time step to step, where the run is timed and counted.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/internal.h"

namespace tp {

using namespace physics_detail;

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
    // After the settings' initialisers: the Bullet world reads them.
    impl_ = std::make_unique<Impl>(*this, world);
}

// Defined here, where Impl is a complete type, as unique_ptr needs in order to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::current() {
    World* w = World::current();
    return w ? w->system<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    // Bullet hands the new gravity to the active bodies in its world, including those meant to
    // have none, so the loop below sets these back to zero.
    impl_->dyn->setGravity(bt(g));
    for (auto& b : impl_->bodies)
        if (b->body && !b->rb->useGravity()) b->body->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::setSubsteps(int n) { substeps_ = std::clamp(n, 1, 16); }

void PhysicsWorld::setSolverIterations(int n) {
    iterations_ = std::clamp(n, 1, 200);
    impl_->dyn->getSolverInfo().m_numIterations = iterations_;
}

const LayerTable& PhysicsWorld::layers() const { return impl_->layers; }

void PhysicsWorld::registerLayer(int index, std::string_view name) { impl_->layers.add(index, name); }

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::error("ignoreLayerCollision: layer out of range (0..31)");
        return;
    }
    impl_->layers.setCollides(a, b, !ignore);
    // Existing pairs are filtered again.
    for (auto& body : impl_->bodies) body->filterLayer = -1;
    for (auto& c : impl_->colliders) c->filterLayer = -1;
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    // An index out of range reads as not ignored, without the error that the setter logs.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !impl_->layersCollide(a, b);
}

void PhysicsWorld::ignoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    auto key = pairKey(a, b);
    if (ignore) impl_->ignored.insert(key);
    else impl_->ignored.erase(key);
    for (Collider* c : {a, b}) {
        // A collider with no record has nothing to refresh yet; its pair has already been entered
        // in or erased from the ignored set.
        if (!c->rec_) continue;
        if (c->rec_->object) impl_->refreshPairs(c->rec_->object.get());
        // A collider may take part through its own object or through its owner's body, so both are
        // refreshed where they exist.
        if (c->rec_->owner && c->rec_->owner->body) impl_->refreshPairs(c->rec_->owner->body.get());
    }
}

bool PhysicsWorld::getIgnoreCollision(Collider* a, Collider* b) const {
    if (!a || !b) return false;
    return impl_->ignored.count(pairKey(a, b)) > 0;
}

void PhysicsWorld::sync() { impl_->sync(); }

void PhysicsWorld::step(float dt) {
    auto t0 = std::chrono::steady_clock::now();
    impl_->step(dt);
    lastStepMicros_ = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    ++steps_;
}

void PhysicsWorld::physicsStep(World& w) { step(w.time().fixedDeltaTime); }

void PhysicsWorld::render(World&) {
    if (debugDraw_) drawDebug();
}

size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
// Counts built constraints only, so the result can be lower than the number of joints in a
// snapshot.
size_t PhysicsWorld::jointCount() const {
    size_t n = 0;
    for (auto& j : impl_->joints) n += j->constraint ? 1 : 0;
    return n;
}

// Hashes raw bytes in body order, so one differing bit, even 0 against -0, changes the result.
// Joints, gathered forces and contacts are not included.
uint64_t PhysicsWorld::stateHash() const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    for (auto& b : impl_->bodies) {
        if (!b->body) continue;
        const btTransform& t = b->body->getCenterOfMassTransform();
        btScalar v[13] = {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(),
                          t.getRotation().x(), t.getRotation().y(), t.getRotation().z(), t.getRotation().w(),
                          b->body->getLinearVelocity().x(), b->body->getLinearVelocity().y(), b->body->getLinearVelocity().z(),
                          b->body->getAngularVelocity().x(), b->body->getAngularVelocity().y(), b->body->getAngularVelocity().z()};
        mix(v, sizeof v);
    }
    return h;
}

// Calling this again for the same world returns the system already there.
PhysicsWorld& installPhysics(World& world) {
    if (auto* p = world.system<PhysicsWorld>()) return *p;
    return *world.addSystem(std::make_unique<PhysicsWorld>(world));
}

}  // namespace tp
