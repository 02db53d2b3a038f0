#include "game/menu/MenuSelection.h"

#include "engine/ui/event_system.h"
#include "game/menu/BGMControl.h"

namespace tetrapod {

void MenuSelection::update() {
    tp::EventSystem* es = tp::EventSystem::current();
    if (!es) return;
    tp::GameObject* now = es->currentSelectedGameObject();
    if (!now) {
        // A remembered object that went away (its panel closed) is not forced back.
        if (tp::GameObject* keep = theselected.get(); keep && keep->activeInHierarchy()) es->setSelectedGameObject(keep);
        return;
    }
    if (now != theselected.get()) {
        if (BGMControl::Instance) BGMControl::Instance->playsound("low");
        theselected = now;
    }
}

}  // namespace tetrapod
