#pragma once
// An action document read from its JSON text, and the live instance of it:
// every asset receives the input platform's control events while it exists.
// Instances share nothing: each has its own enabled state, handlers and
// binding overrides.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_action_map.h"

namespace tp {

struct InputState;

// A malformed document, or a lookup that had to succeed.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class InputActionAsset {
public:
    // Parses the document; throws InputError with the reason when it is malformed.
    static std::unique_ptr<InputActionAsset> fromJson(std::string_view json);
    ~InputActionAsset();
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<InputActionMap>>& actionMaps() const { return maps_; }
    // By name (case-insensitive) or id.
    InputActionMap* findActionMap(const std::string& nameOrId, bool throwIfNotFound = false) const;
    // "Map/Action", a plain action name (first match) or an action id.
    InputAction* findAction(const std::string& nameOrId, bool throwIfNotFound = false) const;
    // The action holding the binding with this id, and the binding's index in it.
    InputAction* findBinding(const std::string& bindingId, int& index) const;

    void Enable();
    void Disable();
    bool enabled() const;  // any map enabled

    // Binding masks, device filters and control schemes: the document has
    // none and the platform filters nothing by them; kept for completeness.
    const std::vector<std::string>& controlSchemes() const { return controlSchemes_; }

    // Overrides of every action, in the same layout as InputAction's.
    std::string saveBindingOverridesAsJson() const;
    bool loadBindingOverridesFromJson(const std::string& json, bool removeExisting = true,
                                      std::string* error = nullptr);

private:
    InputActionAsset();
    friend class Input;
    friend struct InputState;
    InputState* input_ = nullptr;  // the world's input this is registered with
    std::string name_;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
    std::vector<std::string> controlSchemes_;
};

}  // namespace tp
