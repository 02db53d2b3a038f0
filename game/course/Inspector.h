#pragma once
// Inspection mode of the main camera: the rig lets go of the chair and the
// camera flies free with smoothed "Horizontal"/"Vertical" input, in real time
// so it works while the game is paused. It never pushes closer than 7 units
// to the look-at target.

#include "engine/camera/orbit_camera_rig.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"

namespace tetrapod {

class Inspector : public tp::Component {
public:
    bool turnOn = false;
    float smoothstep = 20;
    float speed = 20;
    float rightmove = 0, forwardmove = 0, upmove = 0;  // smoothed inputs
    tp::Ref<tp::OrbitCameraRig> freelookcamera;        // scene: the main camera's rig
    tp::Ref<tp::GameObject> thecamera;                 // scene: the main camera
    tp::Ref<tp::GameObject> looktarget;                // the rig's look-at target, taken at start

    static constexpr float kMinDistance = 7;

    void SetInspectorMode();
    void ResetInspectorMode();

    void start() override;
    void update() override;
    static void reflect(tp::TypeBuilder<Inspector>& t);
};

}  // namespace tetrapod
