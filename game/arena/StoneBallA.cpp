/*
 * Registers the type's name, then adds the impact registration.
 */
#include "game/arena/StoneBallA.h"

namespace tetrapod {

void StoneBallA::reflect(tp::TypeBuilder<StoneBallA>& t) {
    t.name("StoneBallA");
    reflectImpact(t);
}

}  // namespace tetrapod
