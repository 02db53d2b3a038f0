#pragma once
// Small makers for the course levels' pieces, so a level file reads as a
// layout: walkways given by their top face, paint and scenery drawn only.

#include "game/content/levels/LevelTable.h"

namespace tetrapod::course {

// A static walkway whose top face is centred on `top`: thick enough that the
// chair never sees its underside, with a slightly grippy surface.
LevelPiece slab(const char* name, tp::Vec3 top, tp::Vec3 size, tp::Color color, const char* label = "");

// Paint on a walkway (drawn only, a few millimetres thick, no shadow).
LevelPiece paint(const char* name, tp::Vec3 at, tp::Vec3 size, tp::Color color, float turn = 0);

// Drawn scenery of any shape, standing on its base at `base`.
LevelPiece prop(const char* name, tp::Primitive shape, tp::Vec3 base, tp::Vec3 size, tp::Color color);

// A low guide rail (a static box) the chair bumps against instead of walking off.
LevelPiece rail(const char* name, tp::Vec3 base, tp::Vec3 size, tp::Color color);

// The start pad at the origin, where every level begins.
LevelPiece startPad(tp::Color color);

// Far scenery below the course, drawn only: a falling chair passes through
// it on its way below the fall line.
LevelPiece underlay(const char* name, float y, tp::Color color);

}  // namespace tetrapod::course
