/*
 * Tests for each run-long object separately, two by their Instance pointer and the split marker by
 * its object name, so renaming that object in one place only would break its test.
 */
#include "game/content/menu/PersistentObjects.h"

#include "engine/core/world.h"
#include "game/content/audio/MusicPlayerTemplate.h"
#include "game/content/publishing/PublishingStart.h"
#include "game/course/AutoSplit.h"
#include "game/menu/BGMControl.h"
#include "game/publishing/AdEmpty.h"

namespace tetrapod {

void PersistentObjects::ensure(tp::World& world) {
    if (!AdEmpty::Instance) startPublishing(world);
    if (!BGMControl::Instance) spawnMusicPlayer(world);
    if (!world.find("AutoSplit")) world.createObject("AutoSplit")->addComponent<AutoSplit>();
}

}  // namespace tetrapod
