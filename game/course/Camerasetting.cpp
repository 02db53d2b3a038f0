/*
 * Sets the orbit rig's axis speeds from the stored sensitivity, with a factor that depends on the
 * input device. awake registers the instance and computes ratio, and start applies the settings
 * once. update overwrites the speeds while the mouse moves and lets applysetting put them back on
 * the first frame without motion.
 */
#include "game/course/Camerasetting.h"

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/menu/PlayerDataControl.h"

namespace tetrapod {

namespace {
// Mouse motion already scales with how far the hand moved, so it turns with
// a fixed factor rather than the refresh-rate-scaled one.
constexpr float kMouseFactor = 0.3f;
}  // namespace

void Camerasetting::awake() {
    if (Camerasetting* old = camS.get(); old && old != this) {
        // Two instances on one object: only the old component goes.
        if (&old->gameObject() == &gameObject())
            gameObject().world().destroy(old);
        else
            gameObject().world().destroy(&old->gameObject());
    }
    camS = this;
    int hz = tp::Screen::currentResolution().refreshRate;
    if (hz <= 0) {
        tp::Log::warning("Camerasetting: display reports no refresh rate, assuming 60 Hz");
        hz = 60;
    }
    // At 60 Hz this gives 5, at 144 Hz about 2.08, so a faster display gets a lower axis speed.
    ratio = 300.0f / float(hz);
    flag = false;
    // The saved record's settings change goes through the registered instance.
    PlayerDataControl::cameraSettingsChanged = [] {
        // Looks camS up at call time, so the callback holds no pointer to an instance that may
        // since have been replaced.
        if (Camerasetting* c = camS.get()) c->applysetting();
    };
}

void Camerasetting::start() {
    if (!real) return;
    CMFL = gameObject().getComponent<tp::OrbitCameraRig>();
    applysetting();
}

// Searches again while the reference is empty. The error is logged once per instance, because
// update can ask every frame.
tp::OrbitCameraRig* Camerasetting::rig() {
    if (!CMFL) CMFL = gameObject().getComponent<tp::OrbitCameraRig>();
    tp::OrbitCameraRig* r = CMFL.get();
    if (!r && !warnedNoRig_) {
        warnedNoRig_ = true;
        tp::Log::error("Camerasetting on '" + gameObject().name() + "': no orbit rig on this object");
    }
    return r;
}

void Camerasetting::applysetting() {
    if (!real) return;
    tp::OrbitCameraRig* r = rig();
    if (!r) return;
    const UserSetting& s = PlayerDataControl::playerdata.usersetting;
    r->recenterVertical = s.isautocentrey;
    r->yAxis.maxSpeed = Yspeed * s.sensitivity * ratio;
    r->xAxis.maxSpeed = Xspeed * s.sensitivity * ratio;
    r->xAxis.invert = s.invertx;
    r->yAxis.invert = s.inverty;
}

void Camerasetting::update() {
    bool mouseMoved = tp::Input::getAxis("Mouse X") != 0 || tp::Input::getAxis("Mouse Y") != 0;
    if (mouseMoved) {
        if (real) {
            if (tp::OrbitCameraRig* r = rig()) {
                float sens = PlayerDataControl::playerdata.usersetting.sensitivity;
                // With Xspeed 100 and sensitivity 1 the heading gets 30 here, against 500 from
                // applysetting at 60 Hz.
                r->yAxis.maxSpeed = Yspeed * sens * kMouseFactor;
                r->xAxis.maxSpeed = Xspeed * sens * kMouseFactor;
            }
        }
        flag = true;
    } else if (flag) {
        // Runs once after the mouse stops, since flag is cleared right after; inversion and
        // auto-centring are written again too.
        applysetting();
        flag = false;
    }
}

void Camerasetting::reflect(tp::TypeBuilder<Camerasetting>& t) {
    t.name("Camerasetting")
        .field("real", &Camerasetting::real)
        .field("Xspeed", &Camerasetting::Xspeed)
        .field("Yspeed", &Camerasetting::Yspeed)
        .field("ratio", &Camerasetting::ratio)
        .field("flag", &Camerasetting::flag)
        .method("applysetting", &Camerasetting::applysetting);
}

}  // namespace tetrapod
