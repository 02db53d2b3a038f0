#include "game/game_setup.h"

#include "engine/core/log.h"
#include "engine/platform/runtime.h"
#include "engine/core/world.h"
#include "game/menu/PlayerDataControl.h"
#include "game/menu/Translation.h"
#include "game/net/LeaderBoard.h"
#include "game/content/PhysicsLayers.h"
#include "game/content/sandbox/Sandbox.h"

namespace tetrapod {

void registerGame(tp::Runtime& runtime) {
    // The game's process-wide holders belong to this runtime's world: reset
    // them when it ends, so a later world (a test, a client beside a host)
    // never sees what this one left.
    {
        tp::WorldScope scope(runtime.world());
        PlayerDataControl::resetWhenWorldEnds();
        Translation::resetWhenWorldEnds();
        LeaderBoard::resetWhenWorldEnds();
    }
    runtime.world().atEnd(&Sandbox::chairType, [] { Sandbox::chairType = 0; });
    PhysicsLayers::install(runtime.world());
    Sandbox::install(runtime.world(), runtime.console());
    std::string error;
    if (!Sandbox::parseOptions(runtime.options().extra, error)) tp::Log::error(error);
    runtime.setDefaultScene(Sandbox::kSceneName);
}

}  // namespace tetrapod
