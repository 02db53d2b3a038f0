// The scene-wide facade: every call goes to the current world's physics.
#include "engine/physics/physics.h"

#include "engine/physics/physics_world.h"

namespace tp {

// Looks up the current world's physics on each call and forwards to it, so nothing is cached and a
// change of world takes effect at the next call. Without physics the getters fall back to ordinary
// gravity, false or an empty list. Setters then drop their value: a gravity set before physics
// exists is not remembered.
Vec3 Physics::gravity() {
    auto* p = PhysicsWorld::current();
    return p ? p->gravity() : Vec3{0, -9.81f, 0};
}

void Physics::setGravity(Vec3 g) {
    if (auto* p = PhysicsWorld::current()) p->setGravity(g);
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    if (auto* p = PhysicsWorld::current()) p->ignoreLayerCollision(a, b, ignore);
}

bool Physics::getIgnoreLayerCollision(int a, int b) {
    auto* p = PhysicsWorld::current();
    return p && p->getIgnoreLayerCollision(a, b);
}

void Physics::ignoreCollision(Collider* a, Collider* b, bool ignore) {
    if (auto* p = PhysicsWorld::current()) p->ignoreCollision(a, b, ignore);
}

bool Physics::getIgnoreCollision(Collider* a, Collider* b) {
    auto* p = PhysicsWorld::current();
    return p && p->getIgnoreCollision(a, b);
}

std::vector<Collider*> Physics::overlapSphere(Vec3 center, float radius, uint32_t layerMask, bool includeTriggers) {
    auto* p = PhysicsWorld::current();
    return p ? p->overlapSphere(center, radius, layerMask, includeTriggers) : std::vector<Collider*>{};
}

// On false, hit keeps its previous contents, because the world's version writes it only after
// finding a collider.
bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                      bool hitTriggers) {
    auto* p = PhysicsWorld::current();
    return p && p->raycast(origin, direction, maxDistance, layerMask, hit, hitTriggers);
}

}  // namespace tp
