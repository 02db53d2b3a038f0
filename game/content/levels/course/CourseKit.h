#pragma once
// Small makers for the pieces most course levels are laid out from: decks of
// ground with a pit around them, low guide rails and painted marks. Every
// measure is in world metres; a deck is given by the ground it covers.

#include "game/content/levels/LevelTable.h"

namespace tetrapod::kit {

// A walkable deck over x0..x1, z0..z1 whose top is at `top`, 0.5 m deep, so
// that stepping off it falls into the void below the level.
LevelPiece deck(const char* name, float x0, float x1, float z0, float z1, float top, tp::Color color,
                const char* label = "");

// A low rail along z (x fixed) from z0 to z1 standing on a top at `top`:
// 0.12 m high, 0.08 m wide. It keeps a chair's feet on the deck.
LevelPiece railZ(const char* name, float x, float z0, float z1, float top, tp::Color color);
// The same across the way, along x at z.
LevelPiece railX(const char* name, float z, float x0, float x1, float top, tp::Color color);

// Paint on a top at `top` (drawn only): a flat mark over x0..x1, z0..z1.
LevelPiece paint(const char* name, float x0, float x1, float z0, float z1, float top, tp::Color color);

}  // namespace tetrapod::kit
