#pragma once
// A free-look orbit rig: the object carrying it (usually the one with the main
// Camera) orbits a follow target on two axes. The horizontal axis is the
// heading in degrees around the world's up axis; the vertical axis runs from 0
// (bottom orbit) through 0.5 (middle orbit) to 1 (top orbit), each orbit
// having a height above the target and a radius. The rig looks at its look-at
// target. Axes are driven by named input axes ("Mouse X"/"Mouse Y", the right
// stick "RightStick X"/"RightStick Y" and touch drags "Touch X"/"Touch Y"), read through a function object so any input
// source, or a test, can feed them.
//
// Re-centring: with the heading switch on, the heading returns behind the
// follow target's own heading once horizontal input has rested for
// `recenterWait` seconds; with the vertical switch on, the vertical axis
// returns to the middle orbit likewise.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"

namespace tp {

struct OrbitAxis {
    float value = 0;
    // Value change per second at full input (degrees for the heading, orbit
    // fraction for the vertical axis).
    float maxSpeed = 300;
    bool invert = false;
    // Named input axes, summed.
    std::vector<std::string> inputNames;
    float inputValue = 0;  // the last summed input (after inversion)
};

struct Orbit {
    float height = 0;
    float radius = 1;
};

class OrbitCameraRig : public Component {
public:
    using AxisSource = std::function<float(const std::string& axisName)>;

    OrbitCameraRig();
    ~OrbitCameraRig() override;

    // --- the controls the game sets ---
    Ref<GameObject> follow;
    Ref<GameObject> lookAt;
    bool recenterHeading = false;
    bool recenterVertical = false;
    OrbitAxis xAxis;  // heading
    OrbitAxis yAxis;  // 0 bottom .. 1 top

    // --- rig settings ---
    Orbit orbits[3] = {{4.5f, 1.75f}, {2.5f, 3.0f}, {0.4f, 1.3f}};  // top, middle, bottom
    float positionDamping = 0.1f;  // seconds to close most of the gap to the orbit point; 0: none
    float lookDamping = 0.05f;
    float recenterWait = 1.0f;     // seconds without input before re-centring starts
    float recenterTime = 2.0f;     // roughly how long re-centring takes

    // Where axes come from. Unset: the world's default source, given to
    // installCamera (the runtime passes the world's input axes).
    AxisSource axisSource;

    // The point on the orbits for the current axes (undamped).
    Vec3 desiredPosition() const;
    // Heading behind the follow target (its forward flattened onto the ground).
    float targetHeading() const;
    // Places the camera at once, skipping damping (after a teleport).
    void snap();
    // Advances input, re-centring and damping by dt seconds and moves the object.
    void step(float dt);

    void start() override;
    void onEnable() override;
    void onDisable() override;
    static void reflect(TypeBuilder<OrbitCameraRig>& t);

private:
    float readAxis(OrbitAxis& axis);
    float xIdle_ = 0, yIdle_ = 0;
    bool placed_ = false;
    Vec3 smoothLook_;
};

class World;
// Adds the system that steps every rig after lateUpdate (so follow points
// moved in lateUpdate are seen the same frame), in scaled time. `axes`, when
// given, becomes the default axis source (the runtime passes the input
// system's axes); an already set default is kept.
void installCamera(World& world, OrbitCameraRig::AxisSource axes = {});

}  // namespace tp
