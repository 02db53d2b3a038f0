#pragma once
// Puts the user's camera settings (sensitivity, inversion, vertical
// auto-centring) into the orbit rig on the same object, and adapts the
// turning speed to the device: mouse motion turns with fixed speeds, sticks
// and touch with speeds scaled to the display's refresh rate.

#include "engine/camera/orbit_camera_rig.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"

namespace tetrapod {

class Camerasetting : public tp::Component {
public:
    // The one active instance; a newly created one replaces (and destroys) it.
    static inline tp::Ref<Camerasetting> camS;

    bool real = false;      // scene: sits on the real orbit camera and may change the rig
    float Xspeed = 100;     // scene: base turning speed of the heading
    float Yspeed = 1;       // scene: base turning speed of the vertical axis
    float ratio = 5;        // 300 / refresh rate, taken when created
    bool flag = false;      // the mouse was used since the last settings application
    tp::Ref<tp::OrbitCameraRig> CMFL;

    // Reads the stored settings into the rig; nothing unless `real`.
    void applysetting();

    void awake() override;
    void start() override;
    void update() override;
    static void reflect(tp::TypeBuilder<Camerasetting>& t);

private:
    tp::OrbitCameraRig* rig();
    bool warnedNoRig_ = false;
};

}  // namespace tetrapod
