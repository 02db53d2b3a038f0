/*
 * Clears shared game state either at once or through a callback registered on a world's end.
 */
#include "game/GameHolders.h"

#include "engine/core/world.h"
#include "game/content/sandbox/Sandbox.h"
#include "game/menu/PlayerDataControl.h"
#include "game/menu/Translation.h"
#include "game/net/LeaderBoard.h"

namespace tetrapod {

void resetGameHolders() {
    PlayerDataControl::reset();
    Translation::reset();
    LeaderBoard::reset();
    Sandbox::chairType = 0;
}

void resetGameHoldersWhenEnds(tp::World& world) {
    // The variable's address, not its value, is the key: being static, it is the same on each
    // call.
    static const char key = 0;
    world.atEnd(&key, [] { resetGameHolders(); });
}

void resetGameHoldersWhenCurrentWorldEnds() {
    if (tp::World* w = tp::World::current()) resetGameHoldersWhenEnds(*w);
}

}  // namespace tetrapod
