#pragma once
// The levels as plain data. A designer lays out a scene here; the one builder
// in LevelBuilder.cpp turns a row into its objects. How to write a row (kinds,
// units, layers) is in docs/content.md.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/camera/orbit_camera_rig.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"
#include "engine/render/color.h"
#include "engine/render/mesh.h"
#include "engine/render/render_settings.h"

namespace tetrapod {

// What a piece of geometry is. Every kind but Box and Ball is static.
enum class PieceKind {
    Plane,    // endless flat ground (the collider), drawn over `size` x and z
    Box,      // a block: static, or dynamic with a mass
    Ramp,     // a static box tilted by its rotation, to walk up
    Step,     // a static box lying flat, to climb onto
    Ball,     // a sphere of diameter size.x: static, or dynamic with a mass
    Marking,  // drawn only, nothing to touch: paint, flags, scenery (its `shape`)
    Line,     // a flat box drawn across the way, no collider; the scene times
              // a chair crossing it along its local +z
};

// Surface of a piece's collider; the defaults are the engine's.
struct PhysicsMaterial {
    float friction = 0.6f;
    float bounciness = 0.0f;
};

// How a Box piece moves on its own (game/course movers). The builder gives the
// box the body and joint its mover needs.
enum class MoverKind {
    None,
    Push,   // MovingObject: a weightless body pushed along `direction` (world) at
            // `speed` m/s, out to `distance` and back; needs a mass
    Slide,  // movingobject2: a kinematic body sliding to position + `direction`
            // and back, each way in `time` seconds; static (no mass)
    Turn,   // rotateobject: a weightless body on a driven joint at its centre
            // turning to Euler degrees `direction` and back in `time`; needs a mass
};

struct PieceMover {
    MoverKind kind = MoverKind::None;
    tp::Vec3 direction{};  // Push: the way out; Slide: far-end offset; Turn: far-end Euler degrees
    float speed = 0;       // Push: m/s
    float distance = 0;    // Push: metres out
    float time = 0;        // Slide, Turn: seconds of one sweep
    float stoptime = 0;    // seconds standing at each end (0: none)
};

struct LevelPiece {
    const char* name = "";          // object name (unique in the level)
    PieceKind kind = PieceKind::Box;
    tp::Vec3 position{};            // world, metres (a box's or ball's centre)
    tp::Vec3 rotation{};            // Euler degrees (z, then x, then y)
    tp::Vec3 size{1, 1, 1};         // box extents; ball: diameter in x; plane: drawn extent in x and z
    tp::Color color = tp::Color::hex(0xBFBFBF);
    const char* layer = "Ground";   // physics layer, by name
    const char* tag = "";           // "" leaves the object untagged
    PhysicsMaterial material{};
    float mass = 0;                 // kg; 0 is static (Box and Ball only may move)
    float angularDrag = 0.05f;      // 1/s, dynamic pieces
    bool stone = false;             // knocks like a stone on impact (StoneBallA)
    bool castShadows = true;
    // Plane only: a checker of darker tiles `tile` metres wide (0: none).
    float tile = 0;
    tp::Color tileColor = tp::Color::hex(0x808080);
    // Marking only: the drawn primitive, scaled so that `size` is its extent.
    tp::Primitive shape = tp::Primitive::Box;
    // A short name of the challenge the piece is, shown over it on screen by
    // the scene ("" for none).
    const char* label = "";
    PieceMover mover{};             // Box only
};

// A directional light; the first one is the sun and casts the shadow.
struct LevelLight {
    const char* name = "Sun";
    tp::Vec3 rotation{};            // Euler degrees; the light travels along the rotated +z
    tp::Color color{1.0f, 0.96f, 0.88f};
    float intensity = 1.0f;
    bool shadows = true;
};

// Where the chair starts: feet on the ground at `position`, turned `facing`
// degrees about world up (0 faces +z).
struct StartPose {
    tp::Vec3 position{};
    float facing = 0;
};

// A place the chair can save at: a trigger sphere on the "SavePoint" layer,
// drawn as a disc on the ground that lights up once activated.
struct SavePointMark {
    tp::Vec3 position{};
    float radius = 0.5f;
    tp::Vec3 facing = tp::Vec3::forward();  // how a chair put back here faces
    float padBelow = 0.3f;                  // the disc lies this far below the centre (on the ground)
    tp::Color color = tp::Color::hex(0x3E8E8A);    // unlit
    tp::Color litColor = tp::Color::hex(0x7CFC9A); // activated (drawn unlit, it glows)
};

// Level 2's stone targets: trigger boxes on the "SavePoint" layer that report
// a "Stone"-tagged body inside them; the i-th is target i (SavePoints.checkid).
// Each is drawn as a plate on its floor that lights while a stone is in it.
struct StoneTarget {
    tp::Vec3 position{};               // centre of the trigger box
    tp::Vec3 size{0.5f, 0.4f, 0.5f};
    tp::Color color = tp::Color::hex(0x6B4A2E);
    tp::Color litColor = tp::Color::hex(0xFFD24A);
};

// The finish: a flat pad drawn on the ground with a trigger box over it.
struct GoalPad {
    tp::Vec3 position{};            // centre of the pad's top face
    tp::Vec3 size{2, 0.05f, 2};     // pad extents; the trigger reaches `triggerHeight` above it
    float triggerHeight = 1.0f;
    tp::Color color = tp::Color::hex(0xE0C040);
};

// The main camera: where it starts and the orbit rig's three orbits around
// the chair (top, middle, bottom) with the vertical axis it starts on.
struct CameraHint {
    tp::Vec3 position{0, 2.5f, -3};
    std::array<tp::Orbit, 3> orbits{{{4.5f, 1.75f}, {2.5f, 3.0f}, {0.4f, 1.3f}}};
    float vertical = 0.5f;          // 0 bottom .. 1 top
};

// The scene's mood: sky gradient, distance fog (towards the horizon colour)
// and the ambient light from above and below. Colours as seen (hex codes).
struct LevelLook {
    tp::Color sky = tp::RenderSettings{}.skyColor;          // overhead
    tp::Color horizon = tp::RenderSettings{}.horizonColor;  // and the fog
    tp::Color ambientSky = tp::RenderSettings{}.ambientSky;
    tp::Color ambientGround = tp::RenderSettings{}.ambientGround;
    float fogStart = tp::RenderSettings{}.fogStart;         // metres from the camera
    float fogEnd = tp::RenderSettings{}.fogEnd;
};

struct LevelRow {
    const char* name = "";
    tp::Vec3 gravity{0, -9.81f, 0};
    int solverIterations = tp::PhysicsWorld::kDefaultSolverIterations;
    std::vector<LevelPiece> pieces{};  // built in this order
    std::vector<LevelLight> lights{};
    StartPose start{};
    std::vector<SavePointMark> savePoints{};
    std::vector<StoneTarget> stoneTargets{};  // at most four (level 2's finish)
    std::optional<GoalPad> goal{};
    CameraHint camera{};
    LevelLook look{};
};

// Every level, in table order.
const std::vector<LevelRow>& levelTable();
// The row named `name`, or null.
const LevelRow* levelRow(std::string_view name);

}  // namespace tetrapod
