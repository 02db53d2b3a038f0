/*
 * Adds unscaled frame time to the angle, wrapping at 360 so the float keeps its precision.
 */
#include "game/menu/DisplayStand.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace tetrapod {

void DisplayStand::update() {
    angle = std::fmod(angle + degreesPerSecond * tp::Time::unscaledDeltaTime(), 360.0f);
    gameObject().transform().setRotation(tp::Quat::euler(0, angle, 0));
}

}  // namespace tetrapod
