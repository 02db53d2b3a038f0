/*
 * Steers a camera object around a follow target. Each rig puts itself on a per-world list while
 * enabled, and one system walks a copy of that list, calling step() on each rig. A step reads the
 * input axes, advances heading and height, re-centres them after a rest, then eases position and
 * look direction towards their goals. The order matters: the orbit point depends on the new axis
 * values, and the rotation on the new position.
 */
#include "engine/camera/orbit_camera_rig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/core/world.h"

namespace tp {

namespace {

// The enabled rigs of one world and the axes they read unless given their own.
struct CameraRigs {
    // Plain pointers that own nothing, so a rig has to leave the list before it dies.
    std::vector<OrbitCameraRig*> rigs;
    OrbitCameraRig::AxisSource defaultSource;
};
std::vector<OrbitCameraRig*>& rigsOf(const Component& c) { return c.world().context<CameraRigs>().rigs; }

// Difference b - a in degrees, in (-180, 180].
float deltaAngle(float a, float b) {
    // Takes the short way round: from 350 to 10, fmod gives -340 and adding 360 gives 20; from 10
    // to 350 it is 340, then -20.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360 : a;
}

// Targets are followed as they are drawn (bodies between their last two
// steps), so the camera moves as smoothly as what it looks at.
Pose drawn(const GameObject& o) { return o.world().poses().drawnPose(o.transform()); }

// Fraction of a gap closed in dt with time constant tau (0: all of it).
float damp(float dt, float tau) { return tau <= 0 ? 1.0f : 1.0f - std::exp(-dt / tau); }

class CameraRigSystem : public System {
public:
    void afterUpdate(World& world) override {
        float dt = world.time().deltaTime;
        // Copy: a rig's step must not be disturbed by rigs enabling others.
        std::vector<OrbitCameraRig*> list = world.context<CameraRigs>().rigs;
        for (OrbitCameraRig* r : list) r->step(dt);
    }
};

}  // namespace

OrbitCameraRig::OrbitCameraRig() {
    xAxis.maxSpeed = 300;
    xAxis.inputNames = {"Mouse X", "RightStick X", "Touch X"};
    yAxis.maxSpeed = 2;
    yAxis.value = 0.5f;
    yAxis.inputNames = {"Mouse Y", "RightStick Y", "Touch Y"};
}


// The rig's own source wins over the world's default; with neither, the input is 0. A NaN or
// infinite sum also becomes 0, since a NaN added to the axis value would stay there.
float OrbitCameraRig::readAxis(OrbitAxis& axis) {
    const AxisSource& src = axisSource ? axisSource : world().context<CameraRigs>().defaultSource;
    float v = 0;
    if (src)
        for (const std::string& n : axis.inputNames) v += src(n);
    if (!std::isfinite(v)) v = 0;
    axis.inputValue = axis.invert ? -v : v;
    return axis.inputValue;
}

// Both fallbacks return the current heading, which makes the re-centring gap zero, so the camera
// holds still. Otherwise a forward of (1, 0, 0) gives atan2(1, 0), or 90 degrees.
float OrbitCameraRig::targetHeading() const {
    GameObject* f = follow.get();
    if (!f) return xAxis.value;
    Vec3 fw = drawn(*f).rotation * Vec3::forward();
    if (fw.x * fw.x + fw.z * fw.z < 1e-8f) return xAxis.value;  // looking straight up or down
    return wrap360(std::atan2(fw.x, fw.z) * kRadToDeg);
}

Vec3 OrbitCameraRig::desiredPosition() const {
    GameObject* f = follow.get();
    if (!f) return transform().position();
    float y = std::clamp(yAxis.value, 0.0f, 1.0f);
    const Orbit& top = orbits[0];
    const Orbit& mid = orbits[1];
    const Orbit& bot = orbits[2];
    Orbit o;
    if (y < 0.5f) {
        float t = y / 0.5f;
        o = {bot.height + (mid.height - bot.height) * t, bot.radius + (mid.radius - bot.radius) * t};
    } else {
        float t = (y - 0.5f) / 0.5f;
        o = {mid.height + (top.height - mid.height) * t, mid.radius + (top.radius - mid.radius) * t};
    }
    // Only the heading turns the offset, not the target's rotation, so a turning target does not
    // swing the camera unless re-centring is on.
    Vec3 offset = Quat::axisAngle(Vec3::up(), xAxis.value) * Vec3{0, o.height, -o.radius};
    return drawn(*f).position + offset;
}

void OrbitCameraRig::snap() {
    GameObject* f = follow.get();
    if (f) transform().setPosition(desiredPosition());
    GameObject* l = lookAt.get() ? lookAt.get() : f;
    if (l) {
        // Resetting the smoothed look point keeps later steps from easing in from a stale one. The
        // position is set first because the direction is measured from it.
        smoothLook_ = drawn(*l).position;
        Vec3 d = smoothLook_ - transform().position();
        if (d.sqrLength() > 1e-10f) transform().setRotation(Quat::lookRotation(d));
    }
    placed_ = true;
}

void OrbitCameraRig::step(float dt) {
    if (dt < 0 || !std::isfinite(dt)) dt = 0;
    float ix = readAxis(xAxis);
    float iy = readAxis(yAxis);

    if (std::fabs(ix) > 1e-5f) {
        xAxis.value = wrap360(xAxis.value + ix * xAxis.maxSpeed * dt);
        xIdle_ = 0;
    } else {
        xIdle_ += dt;
    }
    if (std::fabs(iy) > 1e-5f) {
        yAxis.value = std::clamp(yAxis.value + iy * yAxis.maxSpeed * dt, 0.0f, 1.0f);
        yIdle_ = 0;
    } else {
        yIdle_ += dt;
    }

    // Re-centring closes ~98 % of the gap within recenterTime.
    float rate = 4.0f / std::max(recenterTime, 1e-3f);
    // Exponential easing does not depend on the frame rate: two half steps leave the same gap as
    // one whole step. With recenterTime 2 and dt 0.02, k is about 0.039.
    float k = 1.0f - std::exp(-dt * rate);
    if (recenterHeading && follow && xIdle_ >= recenterWait)
        xAxis.value = wrap360(xAxis.value + deltaAngle(xAxis.value, targetHeading()) * k);
    // No clamp is needed, as k stays within 0..1 and the value only moves towards 0.5.
    if (recenterVertical && yIdle_ >= recenterWait) yAxis.value += (0.5f - yAxis.value) * k;

    GameObject* f = follow.get();
    GameObject* l = lookAt.get() ? lookAt.get() : f;
    // A rig that gets its target after start() jumps to it once instead of gliding in from
    // wherever it was.
    if (!placed_ && f) {
        snap();
        return;
    }
    if (f) {
        Vec3 p = transform().position();
        transform().setPosition(lerp(p, desiredPosition(), damp(dt, positionDamping)));
    }
    if (l) {
        smoothLook_ = lerp(smoothLook_, drawn(*l).position, damp(dt, lookDamping));
        Vec3 d = smoothLook_ - transform().position();
        if (d.sqrLength() > 1e-10f) transform().setRotation(Quat::lookRotation(d));
    }
}

void OrbitCameraRig::start() {
    if (follow) snap();
}

// Erasing again after onDisable() is harmless: std::erase removes nothing when the pointer is
// absent.
OrbitCameraRig::~OrbitCameraRig() { std::erase(rigsOf(*this), this); }
void OrbitCameraRig::onEnable() { rigsOf(*this).push_back(this); }
void OrbitCameraRig::onDisable() { std::erase(rigsOf(*this), this); }

// Writes to heading and vertical are wrapped and clamped here, so they keep the ranges step()
// relies on.
void OrbitCameraRig::reflect(TypeBuilder<OrbitCameraRig>& t) {
    t.field("recenterHeading", &OrbitCameraRig::recenterHeading)
        .field("recenterVertical", &OrbitCameraRig::recenterVertical)
        .field("positionDamping", &OrbitCameraRig::positionDamping)
        .field("lookDamping", &OrbitCameraRig::lookDamping)
        .field("recenterWait", &OrbitCameraRig::recenterWait)
        .field("recenterTime", &OrbitCameraRig::recenterTime)
        .property<float>("heading", [](const OrbitCameraRig& r) { return r.xAxis.value; },
                         [](OrbitCameraRig& r, float v) { r.xAxis.value = wrap360(v); })
        .property<float>("vertical", [](const OrbitCameraRig& r) { return r.yAxis.value; },
                         [](OrbitCameraRig& r, float v) { r.yAxis.value = std::clamp(v, 0.0f, 1.0f); })
        .property<float>("xMaxSpeed", [](const OrbitCameraRig& r) { return r.xAxis.maxSpeed; },
                         [](OrbitCameraRig& r, float v) { r.xAxis.maxSpeed = v; })
        .property<float>("yMaxSpeed", [](const OrbitCameraRig& r) { return r.yAxis.maxSpeed; },
                         [](OrbitCameraRig& r, float v) { r.yAxis.maxSpeed = v; })
        .property<bool>("invertX", [](const OrbitCameraRig& r) { return r.xAxis.invert; },
                        [](OrbitCameraRig& r, bool v) { r.xAxis.invert = v; })
        .property<bool>("invertY", [](const OrbitCameraRig& r) { return r.yAxis.invert; },
                        [](OrbitCameraRig& r, bool v) { r.yAxis.invert = v; });
}

// Can be called repeatedly: the system is added once, and a later call can still supply a default
// source if none was set.
void installCamera(World& world, OrbitCameraRig::AxisSource axes) {
    auto& rigs = world.context<CameraRigs>();
    if (!rigs.defaultSource && axes) rigs.defaultSource = std::move(axes);
    if (!world.system<CameraRigSystem>()) world.addSystem(std::make_unique<CameraRigSystem>());
}

}  // namespace tp
