#pragma once
// Frame and physics time of the running world.

#include <cstdint>

namespace tp {

struct TimeState {
    float deltaTime = 0;          // scaled frame time (fixedDeltaTime inside a fixed step)
    float unscaledDeltaTime = 0;  // real frame time
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    double time = 0;              // scaled game time
    double unscaledTime = 0;
    double fixedTime = 0;
    uint64_t frameCount = 0;
    uint64_t fixedStepCount = 0;
    int maxFixedStepsPerFrame = 12;  // beyond this a slow frame drops simulated time
    bool inFixedStep = false;
};

// Read access for components: tp::Time::deltaTime() and so on, for the world
// that is currently running.
struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float timeScale();
    static void setTimeScale(float s);
    static double time();
    static double unscaledTime();
    static uint64_t frameCount();
};

}  // namespace tp
