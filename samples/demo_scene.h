#pragma once
// "Demo": a small scene of engine-only components (no game code) that makes
// the console and the frame loop testable: a spinner, a blinker driven by a
// repeating delayed call, and a step counter with callable methods.

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace tp {

class World;

class DemoSpinner : public Component {
public:
    float degreesPerSecond = 90;
    void update() override;
    static void reflect(TypeBuilder<DemoSpinner>& t);
};

class DemoBlinker : public Component {
public:
    float interval = 0.5f;
    int blinks = 0;
    void start() override;
    void toggle();
    void stop() { cancelInvoke(); }
    static void reflect(TypeBuilder<DemoBlinker>& t);
};

class DemoCounter : public Component {
public:
    int fixedSteps = 0;
    int frames = 0;
    int total = 0;
    std::string label = "counter";
    void update() override { ++frames; }
    void fixedUpdate() override { ++fixedSteps; }
    void add(int n) { total += n; }
    int addTwice(int n) { total += 2 * n; return total; }
    // Schedules add(n) by name after `delay` seconds of scaled time.
    void addLater(float delay) { invoke("bump", delay); }
    void bump() { total += 100; }
    static void reflect(TypeBuilder<DemoCounter>& t);
};

void registerDemoScene(World& world);

}  // namespace tp
