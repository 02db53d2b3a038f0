#include "game/course/StandFraming.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"

namespace tetrapod {

float StandFraming::distanceFor(float aspect, float fovDegrees) const {
    const float tanHalf = std::tan(fovDegrees * 0.5f * 3.14159265f / 180.0f);
    if (!(tanHalf > 0) || !(aspect > 0)) return 2.0f;
    const float byHeight = height / (2 * tanHalf * heightShare);
    const float byWidth = size / (2 * tanHalf * aspect * widthShare);
    return std::max(byHeight, byWidth);
}

void StandFraming::start() { frame(); }

// After the camera's own move would be a frame late; the stand hangs under
// the camera, so only the distance changes here, with the screen's shape.
void StandFraming::lateUpdate() { frame(); }

void StandFraming::frame() {
    // The stand's root hangs under the camera; this object under the root.
    const tp::GameObject* root = gameObject().parent();
    const tp::GameObject* parent = root ? root->parent() : nullptr;
    const tp::Camera* cam = parent ? parent->getComponent<tp::Camera>() : nullptr;
    const float aspect = cam ? cam->aspect : 16.0f / 9.0f;
    const float fov = cam ? cam->fieldOfView : 60.0f;
    const float d = distanceFor(aspect, fov);
    const float visibleHeight = 2 * d * std::tan(fov * 0.5f * 3.14159265f / 180.0f);
    // The content's centre sits half its height above the stand's origin.
    const float y = raise * visibleHeight - height * 0.5f;
    tp::Transform& t = transform();
    t.setLocalPosition(tp::Vec3{0, y, d} * unit);
    t.setLocalRotation(tp::Quat::euler({-tiltDegrees, 0, 0}));
    t.setLocalScale(tp::Vec3::one() * unit);
    if (tp::GameObject* v = veil.get()) v->transform().setLocalScale(tp::Vec3::one() * ((d + veilBeyond) * unit));
}

void StandFraming::reflect(tp::TypeBuilder<StandFraming>& t) {
    t.name("StandFraming").field("unit", &StandFraming::unit).field("tiltDegrees", &StandFraming::tiltDegrees);
}

}  // namespace tetrapod
