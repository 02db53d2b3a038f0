/*
 * Returns the row for a Z-shaped path made of five slabs that meet edge to edge with their tops at
 * y = 0. It runs along +z to the first corner, along +x to the second, then along +z again to the
 * goal. Slabs carry the chair, while paint and props are drawn only, so moving a corner means
 * moving its slab, arrow and save point together, along with the neighbouring slabs.
 */
#include "game/content/levels/course/CourseLevels.h"
#include "game/content/levels/course/CoursePieces.h"

namespace tetrapod {

// Turning: a terrace path that bends right and then left, with a save point
// on each corner, where a chair turning too wide steps off.
LevelRow courseLevel1() {
    using namespace course;
    using tp::Color;
    using tp::Primitive;
    using tp::Vec3;
    const Color tile = Color::hex(0xC8734A);
    // Sets the two turning slabs apart from the straights, and also colours the pot stands. Those
    // stands are slabs too, 0.9 m or more from the path's edge, with tops at 0 for the pots to
    // stand on.
    const Color corner = Color::hex(0xB5613C);
    const Color trim = Color::hex(0xF3E3C3);
    // Each arrow is a thin shaft with a 0.35 m square turned 45 degrees as its head. The square's
    // half diagonal is about 0.247, so the right arrow's tip reaches x = 1.247, just inside the
    // corner slab's edge at 1.25.
    const Color arrow = Color::hex(0xFFF1D0);
    const Color hedge = Color::hex(0x4E6B3A);
    const Color pot = Color::hex(0x9C4F2E);
    // Neighbouring slabs share an edge: PathFirst ends at z = 2 + 3.5 = 5.5, where CornerRight
    // begins at 6.75 - 1.25. Changing one length therefore opens a gap or an overlap unless the
    // next centre moves as well. Each save point faces the way out of its corner, +x and then +z.
    // GoalPostRight is written out in full because prop takes no label; its y of 0.8 is the half
    // height prop would have added.
    return LevelRow{
        .name = "Level1",
        .pieces =
            {
                slab("PathFirst", {0, 0, 2}, {2.5f, 0.6f, 7}, tile),
                slab("CornerRight", {0, 0, 6.75f}, {2.5f, 0.6f, 2.5f}, corner, "Turn right: {LBF}+{RFB}, then {LFF}+{RBB}"),
                slab("PathSecond", {3.125f, 0, 6.75f}, {3.75f, 0.6f, 2.5f}, tile),
                slab("CornerLeft", {6.25f, 0, 6.75f}, {2.5f, 0.6f, 2.5f}, corner, "Turn left: {LBB}+{RFF}, then {LFB}+{RBF}"),
                slab("PathLast", {6.25f, 0, 11.25f}, {2.5f, 0.6f, 6.5f}, tile),
                startPad(Color::hex(0x5B8FC9)),
                paint("TurnArrowRight", {0.55f, 0, 6.75f}, {1.1f, 0, 0.14f}, arrow),
                paint("TurnArrowRightHead", {1.0f, 0, 6.75f}, {0.35f, 0, 0.35f}, arrow, 45),
                paint("TurnArrowLeft", {6.25f, 0, 7.3f}, {0.14f, 0, 1.1f}, arrow),
                paint("TurnArrowLeftHead", {6.25f, 0, 7.75f}, {0.35f, 0, 0.35f}, arrow, 45),
                paint("TrimFirst", {-1.3f, 0, 3.25f}, {0.06f, 0, 9.5f}, trim),
                paint("TrimLast", {7.55f, 0, 9.5f}, {0.06f, 0, 10}, trim),
                // Hedges below the terrace and pots on stands beside it, off the path.
                prop("HedgeLeft", Primitive::Box, {-3.5f, -3, 4}, {1.2f, 2.7f, 9}, hedge),
                prop("HedgeRight", Primitive::Box, {9.8f, -3, 10}, {1.2f, 2.7f, 9}, hedge),
                prop("PotNear", Primitive::Cylinder, {2.6f, 0, 1.5f}, {0.6f, 0.5f, 0.6f}, pot),
                prop("PotNearPlant", Primitive::Sphere, {2.6f, 0.45f, 1.5f}, {0.7f, 0.6f, 0.7f}, hedge),
                slab("PotNearStand", {2.6f, 0, 1.5f}, {0.9f, 0.6f, 0.9f}, corner),
                prop("PotFar", Primitive::Cylinder, {3.6f, 0, 11}, {0.6f, 0.5f, 0.6f}, pot),
                prop("PotFarPlant", Primitive::Sphere, {3.6f, 0.45f, 11}, {0.7f, 0.6f, 0.7f}, hedge),
                slab("PotFarStand", {3.6f, 0, 11}, {0.9f, 0.6f, 0.9f}, corner),
                prop("GoalArch", Primitive::Box, {6.25f, 1.6f, 14.2f}, {2.8f, 0.25f, 0.25f}, trim),
                prop("GoalPostLeft", Primitive::Box, {5.0f, 0, 14.2f}, {0.25f, 1.6f, 0.25f}, trim),
                {.name = "GoalPostRight", .kind = PieceKind::Marking, .position = {7.5f, 0.8f, 14.2f},
                 .size = {0.25f, 1.6f, 0.25f}, .color = trim, .label = "Goal"},
                underlay("Valley", -9, Color::hex(0x7A6A4A)),
                prop("HillFar", Primitive::Sphere, {30, -30, 170}, {260, 60, 90}, Color::hex(0xA07A5A)),
                prop("HillLeft", Primitive::Sphere, {-160, -30, 40}, {100, 50, 260}, Color::hex(0x9A7656)),
            },
        .lights = {{.name = "Sun", .rotation = {22, -60, 0}, .color = Color::hex(0xFFD2A0), .intensity = 1.05f}},
        .start = {.position = {0, 0, 0}, .facing = 0},
        .savePoints = {{.position = {0, 0.3f, 6.75f}, .radius = 0.8f, .facing = {1, 0, 0}},
                       {.position = {6.25f, 0.3f, 6.75f}, .radius = 0.8f, .facing = {0, 0, 1}}},
        .goal = GoalPad{.position = {6.25f, 0, 13}},
        .camera = {.position = {0, 2.5f, -3}, .orbits = {{{2.4f, 3.2f}, {1.3f, 3.4f}, {0.35f, 3.0f}}}, .vertical = 0.5f},
        // Late sun: a warm amber haze, the shadows long.
        .look = {.sky = Color::hex(0x6a78b8), .horizon = Color::hex(0xf2c28c),
                 .ambientSky = Color(0.55f, 0.50f, 0.58f), .ambientGround = Color(0.42f, 0.32f, 0.24f),
                 .fogStart = 30, .fogEnd = 130},
    };
}

}  // namespace tetrapod
