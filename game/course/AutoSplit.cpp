/*
 * Publishes the marker on waking and each frame, which does nothing while it is unchanged, then
 * copies it into splitIndex, the reflected field.
 */
#include "game/course/AutoSplit.h"

#include "engine/core/world.h"
#include "game/course/AutosplitData.h"

namespace tetrapod {

void AutoSplit::awake() {
    world().dontDestroyOnLoad(&gameObject());
    AutosplitData::publish();
}

void AutoSplit::update() {
    AutosplitData::publish();
    splitIndex = AutosplitData::splitIndex;
}

void AutoSplit::reflect(tp::TypeBuilder<AutoSplit>& t) { t.name("AutoSplit").field("splitIndex", &AutoSplit::splitIndex); }

}  // namespace tetrapod
