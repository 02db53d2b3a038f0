#pragma once
// Scene-wide physics queries and settings, on the physics of the current world
// (tp::World::current()). Every call is safe without physics: queries find
// nothing and settings are ignored.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace tp {

class Collider;
class RigidBody;
class GameObject;

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    RigidBody* rigidbody = nullptr;  // null for static colliders
    GameObject* gameObject() const;  // the collider's object
};

// The 32 layers. The engine names 0 "Default" and 2 "Ignore Raycast"; the
// others are named per world (PhysicsWorld::registerLayer). Lookups by name
// read the current world's table (the built-in names without physics).
struct Layers {
    static constexpr int kCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;
    static constexpr uint32_t kAll = 0xffffffffu;
    static constexpr uint32_t kDefaultRaycast = ~(1u << kIgnoreRaycast);

    static int nameToLayer(std::string_view name);  // -1 when no layer has the name
    static std::string_view layerToName(int layer);  // "" for unnamed or out of range
    // Mask of the named layers; an unknown name logs an error and adds nothing.
    static uint32_t mask(std::initializer_list<std::string_view> names);
};

class Physics {
public:
    static Vec3 gravity();
    static void setGravity(Vec3 g);

    // Collision matrix between layers (all pairs collide by default).
    static void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool getIgnoreLayerCollision(int layerA, int layerB);
    // A pair of colliders that never touch (until switched back).
    static void ignoreCollision(Collider* a, Collider* b, bool ignore = true);
    static bool getIgnoreCollision(Collider* a, Collider* b);

    // Enabled colliders (triggers included unless told otherwise) whose shape
    // touches the sphere and whose object's layer is in the mask, in a stable order.
    static std::vector<Collider*> overlapSphere(Vec3 center, float radius, uint32_t layerMask = Layers::kAll,
                                                bool includeTriggers = true);
    // Nearest hit along the ray within maxDistance; false when nothing is hit.
    static bool raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                        bool hitTriggers = true);
    static bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e6f,
                        uint32_t layerMask = Layers::kDefaultRaycast) {
        return raycast(origin, direction, maxDistance, layerMask, hit, true);
    }
};

}  // namespace tp
