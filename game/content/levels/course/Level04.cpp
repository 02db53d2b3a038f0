#include "game/content/levels/course/CourseLevels.h"
#include "game/content/levels/course/CoursePieces.h"

namespace tetrapod {

namespace {
using tp::Color;
using tp::Vec3;

constexpr float kThick = 0.6f;
// Each bridge is a plank lying on the ledges either side, its top this far
// above them: a lip the chairs walk onto, and no seam where ledge and plank
// would meet flush.
constexpr float kPlankTop = 0.015f;
constexpr float kPlankThick = 0.1f;
constexpr float kPlankRest = 0.5f;      // how far a plank reaches onto each ledge

struct Ledge {
    const char* name;
    float from, to, width, x;
};
struct Bridge {
    const char* name;
    float from, to, width, x;           // the chasm it spans (z), its width and middle
    const char* label;
};

}  // namespace

// Gaps: three chasms across the way, each crossed on a plank narrower than
// the last, the second set off to the right; a save point on each ledge
// between them.
LevelRow courseLevel4() {
    using namespace course;
    using tp::Primitive;
    const Color rock = Color::hex(0x7D7488);
    const Color rockDark = Color::hex(0x5A5266);
    const Color plank = Color::hex(0xA07850);
    const Color paintColor = Color::hex(0xF2D98C);
    const Ledge ledges[] = {
        {"LedgeStart", -1.5f, 3.0f, 3.5f, 0},
        {"LedgeOne", 4.2f, 7.0f, 3.5f, 0.35f},
        {"LedgeTwo", 8.5f, 11.5f, 3.5f, 0.35f},
        {"LedgeGoal", 13.0f, 17.5f, 3.5f, 0},
    };
    const Bridge bridges[] = {
        {"PlankWide", 3.0f, 4.2f, 2.0f, 0, "Gap: cross on the plank"},
        {"PlankOffset", 7.0f, 8.5f, 1.3f, 0.7f, "Narrower, and to the right"},
        {"PlankNarrow", 11.5f, 13.0f, 1.1f, 0, "Narrowest"},
    };
    LevelRow row{
        .name = "Level4",
        .lights = {{.name = "Sun", .rotation = {28, -40, 0}, .color = Color::hex(0xFFC8A8), .intensity = 0.95f}},
        .start = {.position = {0, 0, 0}, .facing = 0},
        .savePoints = {{.position = {0.35f, 0.3f, 5.6f}, .radius = 0.8f},
                       {.position = {0.7f, 0.3f, 10.0f}, .radius = 0.8f}},
        .goal = GoalPad{.position = {0, 0, 15.5f}},
        .camera = {.position = {0, 2.5f, -3}, .orbits = {{{2.4f, 3.2f}, {1.3f, 3.4f}, {0.35f, 3.0f}}}, .vertical = 0.5f},
        // Dusk in the canyon: a violet sky, a rose haze down in the depths.
        .look = {.sky = Color::hex(0x3b3a78), .horizon = Color::hex(0xd99a8e),
                 .ambientSky = Color(0.46f, 0.44f, 0.62f), .ambientGround = Color(0.38f, 0.28f, 0.30f),
                 .fogStart = 20, .fogEnd = 100},
    };
    auto& pieces = row.pieces;
    for (const Ledge& l : ledges)
        pieces.push_back(slab(l.name, {l.x, 0, (l.from + l.to) / 2}, {l.width, kThick, l.to - l.from}, rock));
    for (const Bridge& b : bridges) {
        const float from = b.from - kPlankRest, to = b.to + kPlankRest;
        LevelPiece p = slab(b.name, {b.x, kPlankTop, (from + to) / 2}, {b.width, kPlankThick, to - from}, plank,
                            b.label);
        pieces.push_back(p);
    }
    pieces.push_back(startPad(Color::hex(0x5B8FC9)));
    // Warning paint along the chasm edges, beside each plank.
    const char* edgeNames[] = {"EdgePaint0", "EdgePaint1", "EdgePaint2", "EdgePaint3", "EdgePaint4", "EdgePaint5"};
    int e = 0;
    for (const Bridge& b : bridges)
        for (float z : {b.from - 0.08f, b.to + 0.08f})
            pieces.push_back(paint(edgeNames[e++], {0.35f, 0, z}, {3.3f, 0, 0.1f}, paintColor));
    // The canyon: pillars falling away under the ledges, walls far off, the
    // floor deep below.
    pieces.push_back(prop("PillarStart", Primitive::Box, {0, -9, 0.5f}, {2.6f, 8.4f, 3.0f}, rockDark));
    pieces.push_back(prop("PillarOne", Primitive::Box, {0.35f, -9, 5.6f}, {2.4f, 8.4f, 2.0f}, rockDark));
    pieces.push_back(prop("PillarTwo", Primitive::Box, {0.35f, -9, 10}, {2.4f, 8.4f, 2.2f}, rockDark));
    pieces.push_back(prop("PillarGoal", Primitive::Box, {0, -9, 15.3f}, {2.6f, 8.4f, 3.4f}, rockDark));
    pieces.push_back(prop("CanyonWallLeft", Primitive::Box, {-14, -9, 8}, {6, 11, 60}, rock));
    pieces.push_back(prop("CanyonWallRight", Primitive::Box, {15, -9, 8}, {6, 13, 60}, rock));
    pieces.push_back(underlay("CanyonFloor", -9, Color::hex(0x4A3F55)));
    pieces.push_back({.name = "GoalBanner", .kind = PieceKind::Marking, .position = {0, 1.5f, 17.2f},
                      .size = {2.2f, 0.5f, 0.05f}, .color = paintColor, .label = "Goal"});
    pieces.push_back(prop("GoalPoleLeft", Primitive::Cylinder, {-1.15f, 0, 17.2f}, {0.07f, 1.75f, 0.07f}, rockDark));
    pieces.push_back(prop("GoalPoleRight", Primitive::Cylinder, {1.15f, 0, 17.2f}, {0.07f, 1.75f, 0.07f}, rockDark));
    return row;
}

}  // namespace tetrapod
