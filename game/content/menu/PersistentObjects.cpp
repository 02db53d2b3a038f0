#include "game/content/menu/PersistentObjects.h"

#include "engine/core/world.h"
#include "game/content/audio/MusicPlayerTemplate.h"
#include "game/course/AutoSplit.h"
#include "game/menu/BGMControl.h"

namespace tetrapod {

void PersistentObjects::ensure(tp::World& world) {
    if (!BGMControl::Instance) spawnMusicPlayer(world);
    if (!world.find("AutoSplit")) world.createObject("AutoSplit")->addComponent<AutoSplit>();
    if (createAdFacade) createAdFacade(world);
}

}  // namespace tetrapod
