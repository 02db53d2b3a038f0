#pragma once
// Builds a level's objects from its row (LevelTable.h): geometry pieces in row
// order, then lights, save points, the goal pad and the main camera. The chair
// and the interface are the scene's own; it places the chair at the row's start.

#include <stdexcept>
#include <string>

namespace tp {
class World;
class LayerTable;
class GameObject;
}  // namespace tp

namespace tetrapod {

struct LevelRow;

// A row that cannot be built; the message names the level and the piece.
class LevelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws LevelError for the first fault in the row (unknown kind or layer,
// a size that is not positive and finite, a static-only kind with a mass, a
// name used twice, ...); layer names are looked up in `layers`.
void checkLevel(const LevelRow& row, const tp::LayerTable& layers);
// Checks the row, then builds it into the world, which gets the game's physics
// layers and the row's gravity and solver iterations. A bad row builds nothing.
void buildLevel(tp::World& world, const LevelRow& row);
// For a scene that holds several levels side by side: builds only the row's
// pieces, save points and goal pad, as children of `parent` (at the origin),
// and leaves lights, camera and physics settings to the scene. Checks first.
void buildLevelObjects(tp::World& world, const LevelRow& row, tp::GameObject& parent);
// Puts the row's sky, fog and ambient light into the world's render settings.
void applyLevelLook(tp::World& world, const LevelRow& row);

}  // namespace tetrapod
