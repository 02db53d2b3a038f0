/*
 * Hands the world to two templates in turn, the ad facade first, and keeps no state itself.
 */
#include "game/content/publishing/PublishingStart.h"

#include "game/content/publishing/AdFacadeTemplate.h"
#include "game/content/publishing/ExtraInfoTemplate.h"

namespace tetrapod {

void startPublishing(tp::World& world) {
    AdFacadeTemplate::create(world);
    ExtraInfoTemplate::create(world);
}

}  // namespace tetrapod
