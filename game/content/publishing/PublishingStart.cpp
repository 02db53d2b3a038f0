#include "game/content/publishing/PublishingStart.h"

#include "game/content/publishing/AdFacadeTemplate.h"

namespace tetrapod {

void startPublishing(tp::World& world) { AdFacadeTemplate::create(world); }

}  // namespace tetrapod
