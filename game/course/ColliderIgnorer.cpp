/*
 * Visits each pair once in start, as j begins past i, and skips empty references and a collider
 * that is listed twice.
 */
#include "game/course/ColliderIgnorer.h"

#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace tetrapod {

void ColliderIgnorer::start() {
    for (size_t i = 0; i < Colliders.size(); ++i)
        for (size_t j = i + 1; j < Colliders.size(); ++j) {
            tp::Collider* a = Colliders[i].get();
            tp::Collider* b = Colliders[j].get();
            if (a && b && a != b) tp::Physics::ignoreCollision(a, b);
        }
    world().destroy(this);
}

}  // namespace tetrapod
