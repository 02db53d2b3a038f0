#include "game/game_setup.h"

#include "engine/core/log.h"
#include "engine/platform/runtime.h"
#include "game/GameHolders.h"
#include "game/content/PhysicsLayers.h"
#include "game/content/sandbox/Sandbox.h"

namespace tetrapod {

void registerGame(tp::Runtime& runtime) {
    resetGameHoldersWhenEnds(runtime.world());
    PhysicsLayers::install(runtime.world());
    Sandbox::install(runtime.world(), runtime.console());
    std::string error;
    if (!Sandbox::parseOptions(runtime.options().extra, error)) tp::Log::error(error);
    runtime.setDefaultScene(Sandbox::kSceneName);
}

}  // namespace tetrapod
