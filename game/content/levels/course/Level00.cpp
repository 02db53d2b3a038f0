#include "game/content/levels/course/CourseLevels.h"
#include "game/content/levels/course/CoursePieces.h"

namespace tetrapod {

// Walking: a straight causeway over the sea, wide enough to wander on, with
// two save points on the way and the goal at its end.
LevelRow courseLevel0() {
    using namespace course;
    using tp::Color;
    using tp::Primitive;
    const Color stone = Color::hex(0xC9C1B0);
    const Color edge = Color::hex(0xF2EEE4);
    const Color arrow = Color::hex(0x4F8FD0);
    const Color pole = Color::hex(0xEDEDED);
    const Color flag = Color::hex(0xD8452E);
    return LevelRow{
        .name = "Level0",
        .pieces =
            {
                slab("Causeway", {0, 0, 6}, {3.5f, 0.6f, 18}, stone, "Walk: {LBF}+{RFF}, then {LFF}+{RBF}"),
                startPad(arrow),
                paint("EdgeLeft", {-1.62f, 0, 6}, {0.08f, 0, 18}, edge),
                paint("EdgeRight", {1.62f, 0, 6}, {0.08f, 0, 18}, edge),
                paint("Chevron0L", {-0.25f, 0, 2.2f}, {0.12f, 0, 0.8f}, arrow, 45),
                paint("Chevron0R", {0.25f, 0, 2.2f}, {0.12f, 0, 0.8f}, arrow, -45),
                paint("Chevron1L", {-0.25f, 0, 6.2f}, {0.12f, 0, 0.8f}, arrow, 45),
                paint("Chevron1R", {0.25f, 0, 6.2f}, {0.12f, 0, 0.8f}, arrow, -45),
                // Where the save points are: a post beside the first one says what to do.
                {.name = "SaveSign", .kind = PieceKind::Marking, .position = {2.05f, 0.45f, 4},
                 .size = {0.08f, 0.9f, 0.08f}, .color = pole, .shape = Primitive::Cylinder,
                 .label = "Save point: all feet on it, space"},
                prop("GoalPoleLeft", Primitive::Cylinder, {-1.3f, 0, 12}, {0.07f, 1.6f, 0.07f}, pole),
                prop("GoalPoleRight", Primitive::Cylinder, {1.3f, 0, 12}, {0.07f, 1.6f, 0.07f}, pole),
                prop("GoalFlagLeft", Primitive::Box, {-1.55f, 1.2f, 12}, {0.5f, 0.32f, 0.02f}, flag),
                {.name = "GoalFlagRight", .kind = PieceKind::Marking, .position = {1.55f, 1.36f, 12},
                 .size = {0.5f, 0.32f, 0.02f}, .color = flag, .label = "Goal"},
                // Piers under the causeway and the sea far below: off the edge is a fall.
                prop("PierNear", Primitive::Box, {0, -6, -1}, {2.4f, 5.4f, 1.2f}, Color::hex(0x9A9284)),
                prop("PierFar", Primitive::Box, {0, -6, 12}, {2.4f, 5.4f, 1.2f}, Color::hex(0x9A9284)),
                underlay("Sea", -6, Color::hex(0x3C7DA8)),
                prop("IslandLeft", Primitive::Sphere, {-40, -14, 50}, {50, 20, 30}, Color::hex(0x6E9A5A)),
                prop("IslandRight", Primitive::Sphere, {55, -14, 20}, {40, 18, 60}, Color::hex(0x7BA566)),
            },
        .lights = {{.name = "Sun", .rotation = {50, -30, 0}}},
        .start = {.position = {0, 0, 0}, .facing = 0},
        .savePoints = {{.position = {0, 0.3f, 4}, .radius = 0.8f}, {.position = {0, 0.3f, 8}, .radius = 0.8f}},
        .goal = GoalPad{.position = {0, 0, 12}},
        .camera = {.position = {0, 2.5f, -3}, .orbits = {{{2.4f, 3.2f}, {1.3f, 3.4f}, {0.35f, 3.0f}}}, .vertical = 0.5f},
        // A clear morning over the sea: pale blue overhead, a light haze far off.
        .look = {.sky = Color::hex(0x5a8fd6), .horizon = Color::hex(0xdfe8ef),
                 .ambientSky = Color(0.52f, 0.58f, 0.68f), .ambientGround = Color(0.36f, 0.38f, 0.40f),
                 .fogStart = 40, .fogEnd = 160},
    };
}

}  // namespace tetrapod
