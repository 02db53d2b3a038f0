/*
 * Supplies the pose for the shared sweep: with target (8, 0, 0), a counttime of 0.25 places the
 * object 2 along x from startpos.
 */
#include "game/course/movingobject2.h"

#include "engine/core/game_object.h"

namespace tetrapod {

void movingobject2::apply() { transform().setPosition(startpos + target * counttime); }

void movingobject2::reflect(tp::TypeBuilder<movingobject2>& t) {
    t.name("movingobject2").field("target", &movingobject2::target).field("startpos", &movingobject2::startpos);
    reflectSweep(t);
}

}  // namespace tetrapod
