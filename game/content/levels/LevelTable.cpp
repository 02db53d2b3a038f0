#include "game/content/levels/LevelTable.h"

namespace tetrapod {

namespace {
using tp::Color;
using tp::Vec3;

// "Sandbox": flat ground with a 1 m checker (so motion shows), a ramp and a
// step ahead to the sides, and three stone balls beside the start and a little
// back, in view of the camera behind the chair but off the paths the chairs
// walk ahead. The gait scripts are tuned on exactly this layout.
LevelRow sandbox() {
    const Color stoneGrey = Color::hex(0x8E8E86);
    auto ball = [&](const char* name, Vec3 position, float diameter) {
        return LevelPiece{.name = name, .kind = PieceKind::Ball, .position = position,
                          .size = Vec3::one() * diameter, .color = stoneGrey, .layer = "Stone", .tag = "Stone",
                          .mass = 1.5f, .angularDrag = 0.3f, .stone = true};
    };
    return LevelRow{
        .name = "Sandbox",
        .pieces =
            {
                {.name = "Ground", .kind = PieceKind::Plane, .size = {60, 0, 60}, .color = Color::hex(0x9CB38A),
                 .material = {.friction = 0.8f}, .castShadows = false, .tile = 1,
                 .tileColor = Color::hex(0x7E9A6C)},
                {.name = "Ramp", .kind = PieceKind::Ramp, .position = {5, 0.2f, 4}, .rotation = {-10, 0, 0},
                 .size = {2, 0.1f, 3}, .color = Color::hex(0xB08B5B)},
                {.name = "Step", .kind = PieceKind::Step, .position = {-5.5f, 0.06f, 4}, .size = {2, 0.12f, 2},
                 .color = Color::hex(0x8C8C94)},
                ball("Ball0", {-1.8f, 0.2f, -0.8f}, 0.4f),
                ball("Ball1", {1.6f, 0.15f, -1.2f}, 0.3f),
                ball("Ball2", {2.2f, 0.25f, -0.2f}, 0.5f),
            },
        .lights = {{.name = "Sun", .rotation = {50, -30, 0}}},
        .start = {.position = {0, 0, 0}, .facing = 0},
        // From behind and a little above, with the horizon in view.
        .camera = {.position = {0, 2.5f, -3}, .orbits = {{{2.4f, 3.2f}, {1.3f, 3.4f}, {0.35f, 3.0f}}}, .vertical = 0.5f},
    };
}

}  // namespace

const std::vector<LevelRow>& levelTable() {
    static const std::vector<LevelRow> rows = {sandbox()};
    return rows;
}

const LevelRow* levelRow(std::string_view name) {
    for (const LevelRow& row : levelTable())
        if (name == row.name) return &row;
    return nullptr;
}

}  // namespace tetrapod
