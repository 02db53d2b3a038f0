#include "game/content/levels/LevelTable.h"

#include "game/content/levels/course/CourseLevels.h"

namespace tetrapod {

namespace {
using tp::Color;
using tp::Vec3;

// "Sandbox": a walled yard of flat ground with a 1 m checker (so motion
// shows) and four marked challenges beside a clear corridor ahead of the
// start (|x| < 2 m, z from -3 to 25 m, where the gait scripts walk): a line
// across it 10 m ahead (paint only), the step to the left, the ramp to the
// right with its platform and rails, and a narrow beam beyond the step. The
// step and the ramp stay where they are: the climb scripts start from them.
// Past the walls a meadow, trees and far hills finish the view.
constexpr float kYardHalf = 30;        // the walls' inner faces, metres from the centre
constexpr float kWallHeight = 1.2f;    // above a chair's seat, below the camera
constexpr float kWallThickness = 0.5f;
// 6 degrees: on 10 the tall chairs tip over backwards with their front feet
// up the slope; up this one the plain diagonal gait walks chairs 0, 2 and 6
// onto the platform.
constexpr float kRampSlope = 6;        // degrees
constexpr float kRampWidth = 3;
constexpr float kRampLength = 3;
constexpr float kRampThickness = 0.1f;
constexpr float kRailHeight = 0.2f;    // low enough to see over, high enough to stop a sliding foot
constexpr float kRailWidth = 0.08f;
constexpr float kPlatformDepth = 3;
constexpr float kSeamDrop = 0.02f;     // the platform below the ramp's upper edge
constexpr float kSeamTuck = 0.1f;      // and reaching under it

LevelRow sandbox() {
    const Color stoneGrey = Color::hex(0x8E8E86);
    const Color wood = Color::hex(0xB08B5B);
    const Color railWood = Color::hex(0x8A6640);
    const Color wallStone = Color::hex(0xB9B0A0);
    const Color capStone = Color::hex(0xD6CFC2);
    const Color paint = Color::hex(0xF4F1E8);
    const Color flagRed = Color::hex(0xD8452E);
    auto ball = [&](const char* name, Vec3 position, float diameter) {
        return LevelPiece{.name = name, .kind = PieceKind::Ball, .position = position,
                          .size = Vec3::one() * diameter, .color = stoneGrey, .layer = "Stone", .tag = "Stone",
                          .mass = 1.5f, .angularDrag = 0.3f, .stone = true};
    };
    auto box = [](const char* name, Vec3 position, Vec3 size, Color color, Vec3 rotation = {}) {
        return LevelPiece{.name = name, .kind = PieceKind::Box, .position = position, .rotation = rotation,
                          .size = size, .color = color};
    };
    auto marking = [](const char* name, tp::Primitive shape, Vec3 position, Vec3 size, Color color,
                      bool shadows = true) {
        return LevelPiece{.name = name, .kind = PieceKind::Marking, .position = position, .size = size,
                          .color = color, .castShadows = shadows, .shape = shape};
    };

    // The ramp's foot stays where it was (x 3.5..6.5 at z 2.52), its top edge
    // a centimetre below the ground so there is no lip to catch a foot; the
    // platform meets its upper edge.
    const Vec3 rampFoot{5, -0.01f, 2.52f};
    const Vec3 rampTilt{-kRampSlope, 0, 0};
    const tp::Quat tilt = tp::Quat::euler(rampTilt);
    const Vec3 rampCentre = rampFoot + tilt * Vec3{0, -kRampThickness / 2, kRampLength / 2};
    const Vec3 upperEdge = rampCentre + tilt * Vec3{0, kRampThickness / 2, kRampLength / 2};
    // Two box edges meeting flush leave a groove (the physics rounds every
    // box edge by its 4 cm margin) that catches a foot, so the platform sits
    // a little lower and starts inside the ramp's upper end: the ramp's
    // rounded end steps down onto a flat top, the platform's own edge hidden.
    const float topHeight = upperEdge.y - kSeamDrop;
    const float platformZ = upperEdge.z - kSeamTuck + kPlatformDepth / 2;
    const float railX = kRampWidth / 2 + kRailWidth / 2;
    const Vec3 rampRail = tilt * Vec3{0, kRampThickness / 2 + kRailHeight / 2, 0};
    const Vec3 platformRailSize{kRailWidth, kRailHeight, kPlatformDepth};
    const float platformRailY = topHeight + kRailHeight / 2;

    // Walls: the two side walls run the whole length, the end walls fit between them.
    const float wallMid = kYardHalf + kWallThickness / 2;
    const float wallLength = 2 * (kYardHalf + kWallThickness);
    const Vec3 sideWall{kWallThickness, kWallHeight, wallLength};
    const Vec3 endWall{2 * kYardHalf, kWallHeight, kWallThickness};
    const Vec3 sideCap{kWallThickness + 0.1f, 0.08f, wallLength + 0.1f};
    const Vec3 endCap{2 * kYardHalf, 0.08f, kWallThickness + 0.1f};
    const float capY = kWallHeight + 0.04f;

    LevelRow row{
        .name = "Sandbox",
        .pieces =
            {
                {.name = "Ground", .kind = PieceKind::Plane, .size = {2 * kYardHalf, 0, 2 * kYardHalf},
                 .color = Color::hex(0x9CB38A), .material = {.friction = 0.8f}, .castShadows = false, .tile = 1,
                 .tileColor = Color::hex(0x7E9A6C)},
                {.name = "Ramp", .kind = PieceKind::Ramp, .position = rampCentre, .rotation = rampTilt,
                 .size = {kRampWidth, kRampThickness, kRampLength}, .color = wood, .label = "Ramp 6\u00B0"},
                {.name = "Step", .kind = PieceKind::Step, .position = {-5.5f, 0.06f, 4}, .size = {2, 0.12f, 2},
                 .color = Color::hex(0x8C8C94), .label = "Step 0.12 m"},
                // Beside the start, in view of the camera behind the chair, outside the corridor.
                ball("Ball0", {-2.8f, 0.2f, -1.0f}, 0.4f),
                ball("Ball1", {2.6f, 0.15f, -1.6f}, 0.3f),
                ball("Ball2", {3.1f, 0.25f, -0.4f}, 0.5f),
                box("RampTop", {rampCentre.x, topHeight / 2, platformZ}, {kRampWidth, topHeight, kPlatformDepth},
                    wood),
                box("RampRailLeft", rampCentre + rampRail + Vec3{-railX, 0, 0}, {kRailWidth, kRailHeight, kRampLength},
                    railWood, rampTilt),
                box("RampRailRight", rampCentre + rampRail + Vec3{railX, 0, 0}, {kRailWidth, kRailHeight, kRampLength},
                    railWood, rampTilt),
                box("RampTopRailLeft", {rampCentre.x - railX, platformRailY, platformZ}, platformRailSize, railWood),
                box("RampTopRailRight", {rampCentre.x + railX, platformRailY, platformZ}, platformRailSize, railWood),
                box("RampTopRailEnd", {rampCentre.x, platformRailY, platformZ + kPlatformDepth / 2 + kRailWidth / 2},
                    {kRampWidth + 2 * kRailWidth, kRailHeight, kRailWidth}, railWood),
                {.name = "Beam", .kind = PieceKind::Step, .position = {-9.5f, 0.075f, 11}, .size = {0.3f, 0.15f, 8},
                 .color = wood, .label = "Beam"},
                {.name = "Line", .kind = PieceKind::Line, .position = {0, 0.005f, 10}, .size = {5, 0.01f, 0.3f},
                 .color = paint, .castShadows = false, .label = "Line 10 m"},
                marking("LinePoleLeft", tp::Primitive::Cylinder, {-2.6f, 0.7f, 10}, {0.06f, 1.4f, 0.06f}, paint),
                marking("LinePoleRight", tp::Primitive::Cylinder, {2.6f, 0.7f, 10}, {0.06f, 1.4f, 0.06f}, paint),
                marking("LineFlagLeft", tp::Primitive::Box, {-2.85f, 1.22f, 10}, {0.5f, 0.32f, 0.02f}, flagRed),
                marking("LineFlagRight", tp::Primitive::Box, {2.85f, 1.22f, 10}, {0.5f, 0.32f, 0.02f}, flagRed),
                box("WallLeft", {-wallMid, kWallHeight / 2, 0}, sideWall, wallStone),
                box("WallRight", {wallMid, kWallHeight / 2, 0}, sideWall, wallStone),
                box("WallFar", {0, kWallHeight / 2, wallMid}, endWall, wallStone),
                box("WallNear", {0, kWallHeight / 2, -wallMid}, endWall, wallStone),
                marking("WallCapLeft", tp::Primitive::Box, {-wallMid, capY, 0}, sideCap, capStone),
                marking("WallCapRight", tp::Primitive::Box, {wallMid, capY, 0}, sideCap, capStone),
                marking("WallCapFar", tp::Primitive::Box, {0, capY, wallMid}, endCap, capStone),
                marking("WallCapNear", tp::Primitive::Box, {0, capY, -wallMid}, endCap, capStone),
                // Below the yard's ground, so the two never fight for depth.
                marking("Meadow", tp::Primitive::Plane, {0, -0.02f, 0}, {600, 1, 600}, Color::hex(0x86A572), false),
            },
        .lights = {{.name = "Sun", .rotation = {50, -30, 0}}},
        .start = {.position = {0, 0, 0}, .facing = 0},
        // From behind and a little above, with the horizon in view.
        .camera = {.position = {0, 2.5f, -3}, .orbits = {{{2.4f, 3.2f}, {1.3f, 3.4f}, {0.35f, 3.0f}}}, .vertical = 0.5f},
        // A warm late afternoon: deep blue overhead, a sunlit haze low down.
        .look = {.sky = Color::hex(0x3d74c0), .horizon = Color::hex(0xe8dcc8),
                 .ambientSky = Color(0.50f, 0.57f, 0.70f), .ambientGround = Color(0.40f, 0.35f, 0.28f),
                 .fogStart = 30, .fogEnd = 150},
    };
    // Trees around the yard and hills on the horizon: drawn only.
    struct Tree {
        const char *trunk, *crown;
        Vec3 at;
        float size;
    };
    for (const Tree& t : {Tree{"Tree0Trunk", "Tree0Crown", {-38, 0, 12}, 1.0f},
                          Tree{"Tree1Trunk", "Tree1Crown", {-42, 0, -8}, 1.3f},
                          Tree{"Tree2Trunk", "Tree2Crown", {39, 0, 20}, 1.1f},
                          Tree{"Tree3Trunk", "Tree3Crown", {44, 0, -14}, 0.9f},
                          Tree{"Tree4Trunk", "Tree4Crown", {-12, 0, 40}, 1.2f},
                          Tree{"Tree5Trunk", "Tree5Crown", {16, 0, 43}, 1.0f},
                          Tree{"Tree6Trunk", "Tree6Crown", {-20, 0, -39}, 1.1f},
                          Tree{"Tree7Trunk", "Tree7Crown", {25, 0, -41}, 1.2f}}) {
        row.pieces.push_back(marking(t.trunk, tp::Primitive::Cylinder, t.at + Vec3{0, 1.2f * t.size, 0},
                                     Vec3{0.35f, 2.4f, 0.35f} * t.size, Color::hex(0x6B4E33)));
        row.pieces.push_back(marking(t.crown, tp::Primitive::Sphere, t.at + Vec3{0, 3.4f * t.size, 0},
                                     Vec3{2.8f, 3.2f, 2.8f} * t.size, Color::hex(0x4F7A3E)));
    }
    struct Hill {
        const char* name;
        Vec3 at, size;
        Color color;
    };
    for (const Hill& h : {Hill{"HillNorth", {-40, 0, 230}, {260, 55, 90}, Color::hex(0x7C9A86)},
                          Hill{"HillNorthEast", {170, 0, 160}, {200, 40, 120}, Color::hex(0x86A290)},
                          Hill{"HillWest", {-220, 0, 30}, {110, 45, 260}, Color::hex(0x809E8A)},
                          Hill{"HillSouth", {60, 0, -240}, {280, 50, 90}, Color::hex(0x84A08E)},
                          Hill{"HillEast", {230, 0, -60}, {100, 35, 200}, Color::hex(0x7E9C88)}})
        row.pieces.push_back(marking(h.name, tp::Primitive::Sphere, h.at, h.size, h.color, false));
    return row;
}

}  // namespace

const std::vector<LevelRow>& levelTable() {
    static const std::vector<LevelRow> rows = {
        sandbox(),       courseLevel0(), courseLevel1(), courseLevel2(), courseLevel3(),
        courseLevel4(),  courseLevel5(), courseLevel6(), courseLevel7(), courseLevel8(),
        courseLevel9(), courseLevel10(), courseLevel11(),
    };
    return rows;
}

const LevelRow* levelRow(std::string_view name) {
    for (const LevelRow& row : levelTable())
        if (name == row.name) return &row;
    return nullptr;
}

}  // namespace tetrapod
