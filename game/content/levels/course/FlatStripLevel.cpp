/*
 * Builds one complete level row, a single straight strip along z, under a name the caller
 * supplies. Start, save point and goal lie on its centre line at z = 0, 6 and 12.
 */
#include "game/content/levels/course/CourseLevels.h"

namespace tetrapod {

LevelRow flatStripLevel(const char* name) {
    using tp::Color;
    // The strip's centre at y = -0.25 with a height of 0.5 puts its top at 0, the height the start
    // and goal use. It spans z = -3 to 15, leaving 3 m behind the start and beyond the goal.
    return LevelRow{
        .name = name,
        .pieces =
            {
                {.name = "Strip", .kind = PieceKind::Step, .position = {0, -0.25f, 6}, .size = {4, 0.5f, 18},
                 .color = Color::hex(0xA7B0B8), .material = {.friction = 0.8f}},
                {.name = "StartPad", .kind = PieceKind::Marking, .position = {0, 0.005f, 0}, .size = {2, 0.01f, 2},
                 .color = Color::hex(0x4F8FD0), .castShadows = false},
            },
        .lights = {{.name = "Sun", .rotation = {50, -30, 0}}},
        .start = {.position = {0, 0, 0}, .facing = 0},
        .savePoints = {{.position = {0, 0.3f, 6}, .radius = 0.8f}},
        .goal = GoalPad{.position = {0, 0, 12}},
        .camera = {.position = {0, 2.5f, -3}, .orbits = {{{2.4f, 3.2f}, {1.3f, 3.4f}, {0.35f, 3.0f}}}, .vertical = 0.5f},
        // A clear morning: pale blue overhead, a light haze far off.
        .look = {.sky = Color::hex(0x5a8fd6), .horizon = Color::hex(0xdfe8ef),
                 .ambientSky = Color(0.52f, 0.58f, 0.68f), .ambientGround = Color(0.36f, 0.34f, 0.30f),
                 .fogStart = 40, .fogEnd = 120},
    };
}

}  // namespace tetrapod
