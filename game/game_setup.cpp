#include "game/game_setup.h"

#include "engine/platform/runtime.h"

namespace tetrapod {

void registerGame(tp::Runtime& runtime) {
    // Scenes of the game register here as they come; until then the engine's
    // demo scene is the first scene.
    runtime.setDefaultScene("Demo");
}

}  // namespace tetrapod
