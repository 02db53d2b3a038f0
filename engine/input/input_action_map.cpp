/*
 * Switches a group of actions on and off as one unit and looks them up by name or id. A switch
 * that already has the wanted state returns early, so repeating it neither wipes actions in
 * progress nor cancels them twice.
 */
#include "engine/input/input_action_map.h"

#include <algorithm>

#include "engine/input/input_action_asset.h"

namespace tp {

namespace {
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

void InputActionMap::Enable() {
    if (enabled_) return;
    enabled_ = true;
    for (auto& a : actions_) {
        a->actuating_.clear();
        a->phase_ = InputActionPhase::Waiting;
        // One such action is enough to flag the whole map, and Disable drops the flag again.
        if (a->initialStateCheck_) pendingInitialCheck_ = true;
    }
}

void InputActionMap::Disable() {
    if (!enabled_) return;
    enabled_ = false;
    pendingInitialCheck_ = false;
    for (auto& a : actions_) a->reset(true);
}

InputAction* InputActionMap::findAction(const std::string& nameOrId, bool throwIfNotFound) const {
    for (auto& a : actions_)
        if (sameName(a->name(), nameOrId) || (!a->id().empty() && sameName(a->id(), nameOrId))) return a.get();
    if (throwIfNotFound) throw InputError("no action '" + nameOrId + "' in action map '" + name_ + "'");
    return nullptr;
}

}  // namespace tp
