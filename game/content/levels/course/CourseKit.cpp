/*
 * Turns ground bounds and a surface height into level pieces, which are placed by their centre.
 * The midpoint of each pair of bounds becomes the position and their difference the size, so the
 * lower bound must come first or the size turns negative. Nothing is kept between calls.
 */
#include "game/content/levels/course/CourseKit.h"

namespace tetrapod::kit {

namespace {
constexpr float kDeckDepth = 0.5f;
constexpr float kRailHeight = 0.12f;
constexpr float kRailWidth = 0.08f;
constexpr float kPaintLift = 0.004f;  // over the deck, clear of its shading
}  // namespace

LevelPiece deck(const char* name, float x0, float x1, float z0, float z1, float top, tp::Color color,
                const char* label) {
    // With x0 = -1, x1 = 3 and top = 0, the centre is at x = 1, y = -0.25 and the width is 4.
    return {.name = name, .kind = PieceKind::Step, .position = {(x0 + x1) / 2, top - kDeckDepth / 2, (z0 + z1) / 2},
            .size = {x1 - x0, kDeckDepth, z1 - z0}, .color = color, .material = {.friction = 0.8f}, .label = label};
}

LevelPiece railZ(const char* name, float x, float z0, float z1, float top, tp::Color color) {
    return {.name = name, .kind = PieceKind::Step, .position = {x, top + kRailHeight / 2, (z0 + z1) / 2},
            .size = {kRailWidth, kRailHeight, z1 - z0}, .color = color};
}

LevelPiece railX(const char* name, float z, float x0, float x1, float top, tp::Color color) {
    return {.name = name, .kind = PieceKind::Step, .position = {(x0 + x1) / 2, top + kRailHeight / 2, z},
            .size = {x1 - x0, kRailHeight, kRailWidth}, .color = color};
}

LevelPiece paint(const char* name, float x0, float x1, float z0, float z1, float top, tp::Color color) {
    // Centred 4 mm up and 4 mm thick, the mark's underside clears the deck by 2 mm.
    return {.name = name, .kind = PieceKind::Marking, .position = {(x0 + x1) / 2, top + kPaintLift, (z0 + z1) / 2},
            .size = {x1 - x0, 0.004f, z1 - z0}, .color = color, .castShadows = false};
}

}  // namespace tetrapod::kit
