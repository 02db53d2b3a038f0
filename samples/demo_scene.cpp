/*
 * Registers a builder for the "Demo" scene, which hangs a spinner, a blinker with its lamp and a
 * counter under one root. The reflect functions publish fields and methods by name, and the
 * delayed calls use such names too: the blinker repeats "toggle" and the counter schedules "bump".
 * Renaming one of those methods means changing its string in both places.
 */
#include "samples/demo_scene.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace tp {

void DemoSpinner::update() {
    // Scaling by the frame time keeps the speed independent of the frame rate: 90 degrees per
    // second over a 0.02 s frame is 1.8 degrees.
    transform().setLocalRotation(Quat::axisAngle(Vec3::up(), degreesPerSecond * Time::deltaTime()) *
                                 transform().localRotation());
}

void DemoSpinner::reflect(TypeBuilder<DemoSpinner>& t) { t.field("degreesPerSecond", &DemoSpinner::degreesPerSecond); }

void DemoBlinker::start() { invokeRepeating("toggle", interval, interval); }

void DemoBlinker::toggle() {
    // Counted before the lamp is looked for, so `blinks` tells how often toggle ran even when
    // there is no lamp.
    ++blinks;
    if (GameObject* lamp = gameObject().find("Lamp")) lamp->setActive(!lamp->activeSelf());
}

void DemoBlinker::reflect(TypeBuilder<DemoBlinker>& t) {
    t.field("interval", &DemoBlinker::interval)
        .field("blinks", &DemoBlinker::blinks)
        .method("toggle", &DemoBlinker::toggle)
        .method("stop", &DemoBlinker::stop);
}

void DemoCounter::reflect(TypeBuilder<DemoCounter>& t) {
    t.field("fixedSteps", &DemoCounter::fixedSteps)
        .field("frames", &DemoCounter::frames)
        .field("total", &DemoCounter::total)
        .field("label", &DemoCounter::label)
        .method("add", &DemoCounter::add)
        .method("addTwice", &DemoCounter::addTwice)
        .method("addLater", &DemoCounter::addLater)
        .method("bump", &DemoCounter::bump);
}

void registerDemoScene(World& world) {
    world.registerScene("Demo", [](World& w) {
        GameObject* root = w.createObject("DemoRoot");
        GameObject* spinner = w.createObject("Spinner", root);
        spinner->addComponent<DemoSpinner>();
        spinner->transform().setLocalPosition({0, 1, 0});
        GameObject* blinker = w.createObject("Blinker", root);
        blinker->addComponent<DemoBlinker>();
        w.createObject("Lamp", blinker);
        GameObject* counter = w.createObject("Counter", root);
        counter->addComponent<DemoCounter>();
        counter->setTag("Counter");
    });
}

}  // namespace tp
