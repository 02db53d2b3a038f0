#pragma once
// Actions, their bindings and the callbacks they report. An action belongs to
// one map of one asset; its bindings are listed in the document's order, a
// composite binding followed by its parts.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/control_paths.h"

namespace tp {

class InputAction;
class InputActionMap;

enum class InputActionType { Button, Value, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

struct InputBinding {
    std::string name;
    std::string id;
    std::string path;          // the document's path
    std::string overridePath;  // empty: no override
    std::string interactions;
    std::string processors;
    std::string groups;
    std::string action;        // name of the action it belongs to
    bool isComposite = false;
    bool isPartOfComposite = false;

    bool hasOverride() const { return !overridePath.empty(); }
    const std::string& effectivePath() const { return hasOverride() ? overridePath : path; }
};

struct InputCallbackContext {
    InputAction& action;
    InputActionPhase phase;
    std::string control;  // the control path that caused it ("" when disabling)
    float value = 0;
};

class InputAction {
public:
    using Callback = std::function<void(const InputCallbackContext&)>;

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionType type() const { return type_; }
    const std::string& expectedControlType() const { return expectedControlType_; }
    bool initialStateCheck() const { return initialStateCheck_; }
    InputActionMap& actionMap() const { return *map_; }
    // "Map/Action".
    std::string qualifiedName() const;

    bool enabled() const;
    InputActionPhase phase() const { return phase_; }
    bool isPressed() const { return !actuating_.empty(); }

    // Handlers run in the order attached and live as long as the action.
    void onStarted(Callback cb) { started_.push_back(std::move(cb)); }
    void onPerformed(Callback cb) { performed_.push_back(std::move(cb)); }
    void onCancelled(Callback cb) { cancelled_.push_back(std::move(cb)); }

    const std::vector<InputBinding>& bindings() const { return bindings_; }
    // -1 when no binding has this id.
    int bindingIndexById(const std::string& id) const;

    // Overrides. Paths are checked against the known controls; false (with a
    // logged reason) and no change for a bad index or unknown path.
    bool applyBindingOverride(int bindingIndex, const std::string& path);
    void removeBindingOverride(int bindingIndex);
    void removeAllBindingOverrides();
    // {"bindings":[{"action":"Map/Action","id":...,"path":...,"interactions":"","processors":""}]}
    // listing only the bindings that carry an override.
    std::string saveBindingOverridesAsJson() const;
    // Applies overrides named by binding id (entries for other bindings are
    // ignored). Malformed text: returns false with `error` set and changes nothing.
    bool loadBindingOverridesFromJson(const std::string& json, bool removeExisting = true,
                                      std::string* error = nullptr);

private:
    friend class InputActionMap;
    friend class InputActionAsset;
    friend class Input;
    friend struct InputDispatch;

    void resolve();
    void handleControl(ControlId control, bool pressed, float value, const std::string& path);
    void applyInitialState();
    void reset(bool notify);
    void fire(InputActionPhase phase, const std::string& control, float value);
    void actuate(int bindingIndex, const std::string& control, float value);
    void release(int bindingIndex, const std::string& control);
    void resolveAndSettle();
    bool compositeModifierHeld(int compositeIndex) const;

    std::string name_, id_, expectedControlType_, processors_, interactions_;
    InputActionType type_ = InputActionType::Button;
    bool initialStateCheck_ = false;
    InputActionMap* map_ = nullptr;
    std::vector<InputBinding> bindings_;
    std::vector<ControlId> resolved_;  // per binding: its effective control
    std::vector<int> actuating_;       // binding indices holding the action
    InputActionPhase phase_ = InputActionPhase::Disabled;
    std::deque<Callback> started_, performed_, cancelled_;  // deque: stable while a handler attaches another
};

}  // namespace tp
