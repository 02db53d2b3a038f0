/*
 * Reparents its object on start, then destroys only this component and not the object, whether or
 * not a map root was found.
 */
#include "game/course/MovetoThere.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tetrapod {

void MovetoThere::start() {
    if (tp::GameObject* map = world().find(kMapRoot); map && map != &gameObject())
        gameObject().setParent(map);
    else
        tp::Log::warning("MovetoThere on '" + gameObject().name() + "': no object named '" + kMapRoot +
                         "'; it stays where it is");
    world().destroy(this);
}

}  // namespace tetrapod
