/*
 * Builds level pieces from the point a layout cares about, the top face of a walkway or the base
 * of a standing object, and shifts by half the height to reach the centre a piece is placed by.
 * Each function only returns a value, so the level decides the order in its list.
 */
#include "game/content/levels/course/CoursePieces.h"

namespace tetrapod::course {

using tp::Color;
using tp::Vec3;

namespace {
constexpr float kPaintLift = 0.004f;   // above the walkway, clear of its shading
// Must stay under twice kPaintLift, or the underside sinks into the walkway; here it sits 1 mm
// above.
constexpr float kPaintThickness = 0.006f;
constexpr float kWalkFriction = 0.8f;
}  // namespace

LevelPiece slab(const char* name, Vec3 top, Vec3 size, Color color, const char* label) {
    return LevelPiece{.name = name, .kind = PieceKind::Step, .position = top - Vec3{0, size.y / 2, 0},
                      .size = size, .color = color, .material = {.friction = kWalkFriction}, .label = label};
}

LevelPiece paint(const char* name, Vec3 at, Vec3 size, Color color, float turn) {
    // size.y is ignored, which is why levels pass 0 for it; turn is in degrees about the vertical
    // axis.
    return LevelPiece{.name = name, .kind = PieceKind::Marking, .position = at + Vec3{0, kPaintLift, 0},
                      .rotation = {0, turn, 0}, .size = {size.x, kPaintThickness, size.z}, .color = color,
                      .castShadows = false};
}

LevelPiece prop(const char* name, tp::Primitive shape, Vec3 base, Vec3 size, Color color) {
    return LevelPiece{.name = name, .kind = PieceKind::Marking, .position = base + Vec3{0, size.y / 2, 0},
                      .size = size, .color = color, .shape = shape};
}

LevelPiece rail(const char* name, Vec3 base, Vec3 size, Color color) {
    return LevelPiece{.name = name, .kind = PieceKind::Box, .position = base + Vec3{0, size.y / 2, 0},
                      .size = size, .color = color};
}

LevelPiece startPad(Color color) {
    // Takes no height, so the walkway at the origin needs its top at y = 0.
    return LevelPiece{.name = "StartPad", .kind = PieceKind::Marking, .position = {0, kPaintLift, 0},
                      .size = {1.6f, kPaintThickness, 1.6f}, .color = color, .castShadows = false,
                      .shape = tp::Primitive::Cylinder};
}

LevelPiece underlay(const char* name, float y, Color color) {
    return LevelPiece{.name = name, .kind = PieceKind::Marking, .position = {0, y, 0}, .size = {400, 1, 400},
                      .color = color, .castShadows = false, .shape = tp::Primitive::Plane};
}

}  // namespace tetrapod::course
