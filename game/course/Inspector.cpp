/*
 * Moves a camera directly by smoothed input while turnOn is set. start takes the look-at target
 * from the rig, so it is known before SetInspectorMode clears the rig's follow target. update then
 * translates the camera and limits its forward motion near that target.
 */
#include "game/course/Inspector.h"

#include "engine/core/time.h"
#include "engine/input/input.h"

namespace tetrapod {

void Inspector::start() {
    smoothstep = 20;
    speed = 20;
    if (tp::OrbitCameraRig* r = freelookcamera.get()) looktarget = r->lookAt;
}

void Inspector::SetInspectorMode() {
    turnOn = true;
    if (tp::OrbitCameraRig* r = freelookcamera.get()) {
        r->recenterHeading = false;
        r->follow.reset();  // the look-at target stays
    }
}

void Inspector::ResetInspectorMode() { turnOn = false; }

void Inspector::update() {
    if (!turnOn) return;
    float h = tp::Input::getAxis("Horizontal");
    float v = tp::Input::getAxis("Vertical");
    // Below 1 the average would divide by zero or overshoot; 1 means unsmoothed.
    float n = smoothstep >= 1 ? smoothstep : 1.0f;
    // Running average taken per frame: with n = 20, a held input of 1 gives 0.05 after one frame
    // and 0.0975 after two.
    rightmove = (rightmove * (n - 1) + h) / n;
    forwardmove = (forwardmove * (n - 1) + v) / n;
    upmove = (upmove * (n - 1) + v) / n;

    tp::GameObject* cam = thecamera.get();
    if (!cam) return;
    tp::Transform& t = cam->transform();
    // Without a target there is nothing to keep away from: fly freely.
    float k = 1;
    if (tp::GameObject* target = looktarget.get()) {
        float d = (target->transform().position() - t.position()).length();
        // Within the limit forward motion stops, while backing away is multiplied by the distance,
        // so 5 units away gives a factor of 5. Sideways motion is not limited.
        if (d <= kMinDistance) k = forwardmove > 0 ? 0.0f : d;
    }
    float dt = tp::Time::unscaledDeltaTime();
    t.translate((t.forward() * (k * forwardmove) + t.right() * rightmove) * (speed * dt));
}

void Inspector::reflect(tp::TypeBuilder<Inspector>& t) {
    t.name("Inspector")
        .field("turnOn", &Inspector::turnOn)
        .field("smoothstep", &Inspector::smoothstep)
        .field("speed", &Inspector::speed)
        .field("rightmove", &Inspector::rightmove)
        .field("forwardmove", &Inspector::forwardmove)
        .field("upmove", &Inspector::upmove)
        .method("SetInspectorMode", &Inspector::SetInspectorMode)
        .method("ResetInspectorMode", &Inspector::ResetInspectorMode);
}

}  // namespace tetrapod
