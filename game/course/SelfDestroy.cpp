/*
 * Starts one delayed call on start, which destroys the whole object and not just this component.
 */
#include "game/course/SelfDestroy.h"

#include "engine/core/world.h"

namespace tetrapod {

void SelfDestroy::start() {
    wait(time, [this] { world().destroy(&gameObject()); });
}

void SelfDestroy::reflect(tp::TypeBuilder<SelfDestroy>& t) { t.name("SelfDestroy").field("time", &SelfDestroy::time); }

}  // namespace tetrapod
