/*
 * Answers time queries from the current world's TimeState. With no world, reads see a default
 * state (deltaTime 0, timeScale 1) and setting the scale does nothing.
 */
#include "engine/core/time.h"

#include "engine/core/world.h"

namespace tp {

namespace {
const TimeState& now() {
    static const TimeState none{};
    World* w = World::current();
    return w ? w->time() : none;
}
}  // namespace

float Time::deltaTime() { return now().deltaTime; }
float Time::unscaledDeltaTime() { return now().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return now().fixedDeltaTime; }
float Time::timeScale() { return now().timeScale; }
void Time::setTimeScale(float s) {
    // A negative scale is stored as 0, which stops scaled time.
    if (World* w = World::current()) w->time().timeScale = s < 0 ? 0 : s;
}
double Time::time() { return now().time; }
double Time::unscaledTime() { return now().unscaledTime; }
uint64_t Time::frameCount() { return now().frameCount; }

}  // namespace tp
