#pragma once
// A named group of actions enabled and disabled together.

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_action.h"

namespace tp {

class InputActionAsset;

class InputActionMap {
public:
    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionAsset& asset() const { return *asset_; }

    // With the initial-state check off, a control already held when the map is
    // enabled reports nothing until it is pressed again. Disabling cancels
    // every action in progress (its cancelled handlers run at once).
    void Enable();
    void Disable();
    bool enabled() const { return enabled_; }

    const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }
    // By name (case-insensitive) or id; null, or throws InputError when asked to.
    InputAction* findAction(const std::string& nameOrId, bool throwIfNotFound = false) const;

private:
    friend class InputActionAsset;
    friend class Input;
    friend struct InputDispatch;
    std::string name_, id_;
    InputActionAsset* asset_ = nullptr;
    std::vector<std::unique_ptr<InputAction>> actions_;
    bool enabled_ = false;
    bool pendingInitialCheck_ = false;
};

}  // namespace tp
