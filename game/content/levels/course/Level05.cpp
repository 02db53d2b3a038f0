#include "game/content/levels/course/CourseLevels.h"
#include "game/content/levels/course/CoursePieces.h"

namespace tetrapod {

namespace {
using tp::Color;
using tp::Vec3;

constexpr float kThick = 0.6f;
constexpr float kPlatformWidth = 3.0f;
// Beams lie on the platforms either side, their tops this far above them:
// a lip the chairs walk onto, and no seam where the two would meet flush.
constexpr float kBeamTop = 0.015f;
constexpr float kBeamThick = 0.12f;
constexpr float kBeamRest = 0.4f;
// The leisure chair's feet stand 0.65 m apart (0.71 m over the legs): the
// narrow beam leaves it 12 cm either side; the twin rails carry its left
// and right feet each on its own 0.3 m rail, 0.36 m of air between them.
constexpr float kWideBeam = 1.2f;
constexpr float kNarrowBeam = 0.95f;
constexpr float kRailWidth = 0.3f;
constexpr float kRailApart = 0.66f;      // rail middle to rail middle

struct Span {
    const char* name;
    float from, to;
};

}  // namespace

// Narrow beams: platforms high over the town at night joined by a wide beam,
// a narrow one and a pair of rails, a save point on each platform between.
LevelRow courseLevel5() {
    using namespace course;
    using tp::Primitive;
    const Color stone = Color::hex(0x5E6E80);
    const Color beam = Color::hex(0xC9A66B);
    const Color railColor = Color::hex(0xB0B8C0);
    const Color lamp = Color::hex(0xFFE2A0);
    const Color post = Color::hex(0x2E3440);
    const Span platforms[] = {
        {"PlatformStart", -1.5f, 2.5f}, {"PlatformOne", 6.5f, 8.5f}, {"PlatformTwo", 12.5f, 14.5f},
        {"PlatformGoal", 18.0f, 21.5f}};
    LevelRow row{
        .name = "Level5",
        .lights = {{.name = "Moon", .rotation = {48, 150, 0}, .color = Color::hex(0xC8D8FF), .intensity = 0.8f}},
        .start = {.position = {0, 0, 0}, .facing = 0},
        .savePoints = {{.position = {0, 0.3f, 7.5f}, .radius = 0.8f}, {.position = {0, 0.3f, 13.5f}, .radius = 0.8f}},
        .goal = GoalPad{.position = {0, 0, 19.8f}},
        .camera = {.position = {0, 2.5f, -3}, .orbits = {{{2.4f, 3.2f}, {1.3f, 3.4f}, {0.35f, 3.0f}}}, .vertical = 0.5f},
        // A clear night: deep blue overhead, the town's glow on the horizon.
        .look = {.sky = Color::hex(0x0f1a3a), .horizon = Color::hex(0x4a5a80),
                 .ambientSky = Color(0.40f, 0.46f, 0.62f), .ambientGround = Color(0.24f, 0.22f, 0.28f),
                 .fogStart = 25, .fogEnd = 120},
    };
    auto& pieces = row.pieces;
    for (const Span& p : platforms)
        pieces.push_back(slab(p.name, {0, 0, (p.from + p.to) / 2}, {kPlatformWidth, kThick, p.to - p.from}, stone));
    auto beamOver = [&](const char* name, float x, float width, float from, float to, Color color,
                        const char* label) {
        from -= kBeamRest;
        to += kBeamRest;
        pieces.push_back(slab(name, {x, kBeamTop, (from + to) / 2}, {width, kBeamThick, to - from}, color, label));
    };
    beamOver("BeamWide", 0, kWideBeam, 2.5f, 6.5f, beam, "Beam 1.2 m");
    beamOver("BeamNarrow", 0, kNarrowBeam, 8.5f, 12.5f, beam, "Beam 0.95 m: walk straight");
    beamOver("RailLeft", -kRailApart / 2, kRailWidth, 14.5f, 18.0f, railColor, "Two rails: a foot on each");
    beamOver("RailRight", kRailApart / 2, kRailWidth, 14.5f, 18.0f, railColor, "");
    pieces.push_back(startPad(Color::hex(0x5B8FC9)));
    // Lamps on the platforms' corners, the town far below, drawn only.
    const char* lampNames[] = {"Lamp0", "Lamp1", "Lamp2", "Lamp3"};
    const char* postNames[] = {"LampPost0", "LampPost1", "LampPost2", "LampPost3"};
    const Vec3 lamps[] = {{-1.35f, 0, 2.3f}, {1.35f, 0, 8.3f}, {-1.35f, 0, 14.3f}, {1.35f, 0, 21.3f}};
    for (int i = 0; i < 4; ++i) {
        pieces.push_back(prop(postNames[i], Primitive::Cylinder, lamps[i], {0.06f, 1.2f, 0.06f}, post));
        LevelPiece glow = prop(lampNames[i], Primitive::Sphere, lamps[i] + Vec3{0, 1.2f, 0}, {0.22f, 0.22f, 0.22f},
                               lamp);
        glow.castShadows = false;
        pieces.push_back(glow);
    }
    pieces.push_back(underlay("Town", -12, Color::hex(0x1E2433)));
    const char* blockNames[] = {"Block0", "Block1", "Block2", "Block3", "Block4", "Block5"};
    const Vec3 blocks[] = {{-8, -12, 4}, {7, -12, 10}, {-6, -12, 18}, {9, -12, 24}, {-14, -12, 28}, {14, -12, -2}};
    const float heights[] = {6, 8, 5, 9, 7, 6};
    for (int i = 0; i < 6; ++i)
        pieces.push_back(prop(blockNames[i], Primitive::Box, blocks[i], {4, heights[i], 4}, Color::hex(0x333B4E)));
    return row;
}

}  // namespace tetrapod
