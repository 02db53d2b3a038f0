#include "game/content/levels/course/CourseLevels.h"
#include "game/content/levels/course/CoursePieces.h"

namespace tetrapod {

namespace {
using tp::Color;
using tp::Vec3;

// The stone yard: four stones in a row across the yard, each straight in
// front of its own pit beyond the yard's far edge, and a loose plank across
// the yard between the chair and the stones. Pushed along, the plank pushes
// all four stones at once; each rolls straight on and drops into its pit.
constexpr float kYardHalf = 1.9f;
constexpr float kYardEnd = 5.6f;         // z of the yard's far edge, where the pits begin
constexpr float kStoneSize = 0.56f;
constexpr float kStoneRow = 3.2f;        // z of the stones
constexpr float kPlankRow = 2.3f;        // z of the plank
constexpr float kPitPitch = 0.85f;       // pit to pit across the yard
constexpr float kPitLength = 0.8f;       // along z
constexpr float kPitDepth = 0.7f;        // a stone in a pit lies well below the yard
constexpr float kDivider = 0.1f;
constexpr int kPits = 4;

float pitX(int k) { return (float(k) - (kPits - 1) / 2.0f) * kPitPitch; }

}  // namespace

LevelRow courseLevel2() {
    using namespace course;
    using tp::Primitive;
    const Color yard = Color::hex(0xA9A596);
    const Color wall = Color::hex(0x5F5A50);
    const Color pitFloor = Color::hex(0x4A463E);
    const Color moss = Color::hex(0x6F8F55);
    const Color stone = Color::hex(0x8E8A80);
    const Color wood = Color::hex(0x9B7447);
    const float pitZ = kYardEnd + kPitLength / 2;
    const float rowWidth = kPits * kPitPitch + kDivider;

    LevelRow row{
        .name = "Level2",
        .pieces =
            {
                slab("Yard", {0, 0, (kYardEnd - 1.5f) / 2}, {2 * kYardHalf, 0.9f, kYardEnd + 1.5f}, yard),
                startPad(Color::hex(0x5B8FC9)),
                // Light and slippery, so the chair shoves it along square.
                {.name = "Plank", .kind = PieceKind::Box, .position = {0, 0.08f, kPlankRow},
                 .size = {rowWidth - 0.1f, 0.16f, 0.22f}, .color = wood, .material = {.friction = 0.15f},
                 .mass = 1.5f, .angularDrag = 2, .label = "Push the plank: it pushes the stones"},
                // The pits: one floor under all four, dividers flush with the yard, a high far wall.
                slab("PitFloor", {0, -kPitDepth, pitZ}, {rowWidth + 0.2f, 0.2f, kPitLength + 0.2f}, pitFloor),
                rail("PitWallFar", {0, -kPitDepth, kYardEnd + kPitLength + 0.06f}, {rowWidth + 0.2f, kPitDepth + 0.35f, 0.12f},
                     wall),
                {.name = "PitSign", .kind = PieceKind::Marking, .position = {0, 0.55f, kYardEnd + kPitLength + 0.1f},
                 .size = {1.8f, 0.4f, 0.04f}, .color = Color::hex(0xD8CFB8), .label = "Four stones, four pits"},
            },
        .lights = {{.name = "Sun", .rotation = {60, 20, 0}, .color = Color::hex(0xF4F1EA), .intensity = 0.9f}},
        .start = {.position = {0, 0, 0}, .facing = 0},
        .savePoints = {{.position = {0, 0.3f, 1.0f}, .radius = 0.8f}, {.position = {0, 0.3f, 2.7f}, .radius = 0.8f}},
        .camera = {.position = {0, 2.5f, -3}, .orbits = {{{2.4f, 3.2f}, {1.3f, 3.4f}, {0.35f, 3.0f}}}, .vertical = 0.5f},
        // An overcast stone garden: soft grey light, a green-grey mist.
        .look = {.sky = Color::hex(0x8c9aa6), .horizon = Color::hex(0xc9cfc6),
                 .ambientSky = Color(0.60f, 0.63f, 0.64f), .ambientGround = Color(0.40f, 0.42f, 0.36f),
                 .fogStart = 25, .fogEnd = 110},
    };
    auto& pieces = row.pieces;
    const char* stoneNames[] = {"Stone0", "Stone1", "Stone2", "Stone3"};
    const char* dividerNames[] = {"PitDivider0", "PitDivider1", "PitDivider2", "PitDivider3", "PitDivider4"};
    for (int k = 0; k < kPits; ++k) {
        pieces.push_back({.name = stoneNames[k], .kind = PieceKind::Ball, .position = {pitX(k), kStoneSize / 2, kStoneRow},
                          .size = Vec3::one() * kStoneSize, .color = stone, .layer = "Stone", .tag = "Stone",
                          .mass = 0.8f, .angularDrag = 0.3f, .stone = true});
        row.stoneTargets.push_back({.position = {pitX(k), -kPitDepth + 0.25f, pitZ},
                                    .size = {kPitPitch - kDivider - 0.1f, 0.4f, kPitLength - 0.1f}});
    }
    for (int k = 0; k <= kPits; ++k)
        pieces.push_back(rail(dividerNames[k], {pitX(k) - kPitPitch / 2, -kPitDepth, pitZ},
                              {kDivider, kPitDepth, kPitLength}, wall));
    // The garden around: moss below, boulders and a lantern, drawn only.
    pieces.push_back(underlay("Moss", -7, moss));
    pieces.push_back(prop("BoulderLeft", Primitive::Sphere, {-4.5f, -1.2f, 4}, {2.2f, 1.6f, 1.8f}, stone));
    pieces.push_back(prop("BoulderRight", Primitive::Sphere, {4.2f, -1.5f, 1}, {1.6f, 1.4f, 2.2f}, stone));
    pieces.push_back(prop("LanternPost", Primitive::Box, {-2.8f, -0.6f, 6.6f}, {0.3f, 1.9f, 0.3f}, wall));
    pieces.push_back(prop("LanternTop", Primitive::Box, {-2.8f, 1.3f, 6.6f}, {0.55f, 0.3f, 0.55f}, wall));
    return row;
}

}  // namespace tetrapod
