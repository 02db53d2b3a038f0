/*
 * Turns control changes into action events. handleControl() matches a changed control against the
 * controls resolve() cached for the bindings, actuate() and release() keep the list of bindings
 * holding the action, and fire() runs the handlers. The first holder starts the action and the
 * last to let go cancels it, while a pass-through action reports each change directly. resolved_
 * runs parallel to bindings_, so resolve() must run again whenever bindings are added or their
 * paths change.
 */
#include "engine/input/input_action.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_action_map.h"

namespace tp {

namespace {

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter because std::tolower is undefined for negative char values.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Null for phases that have no stream event; fire() skips Started, so it asks only for performed
// and cancelled.
const char* phaseEvent(InputActionPhase p) {
    switch (p) {
        case InputActionPhase::Started: return "action_started";
        case InputActionPhase::Performed: return "action_performed";
        case InputActionPhase::Canceled: return "action_cancelled";
        default: return nullptr;
    }
}

// One entry of an override record, read and checked before anything changes.
struct OverrideEntry {
    std::string action, id, path;
};

// Parses without exceptions. On failure `out` may already hold the entries before the bad one, so
// callers must drop it.
bool parseOverrides(const std::string& json, std::vector<OverrideEntry>& out, std::string& error) {
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "binding overrides are not a JSON object";
        return false;
    }
    auto it = doc.find("bindings");
    if (it == doc.end() || !it->is_array()) {
        error = "binding overrides have no \"bindings\" array";
        return false;
    }
    for (const auto& b : *it) {
        if (!b.is_object()) {
            error = "a binding override is not an object";
            return false;
        }
        OverrideEntry e;
        // A missing member leaves its field empty, but a JSON null is refused like any other
        // non-string.
        for (auto [key, dst] : {std::pair{"action", &e.action}, {"id", &e.id}, {"path", &e.path}}) {
            auto f = b.find(key);
            if (f == b.end()) continue;
            if (!f->is_string()) {
                error = std::string("binding override member \"") + key + "\" is not a text";
                return false;
            }
            *dst = f->get<std::string>();
        }
        if (!e.path.empty() && ControlPaths::find(e.path) == kNoControl) {
            error = "binding override names an unknown control path '" + e.path + "'";
            return false;
        }
        out.push_back(std::move(e));
    }
    return true;
}

}  // namespace

std::string InputAction::qualifiedName() const { return map_ ? map_->name() + "/" + name_ : name_; }

bool InputAction::enabled() const { return map_ && map_->enabled(); }

// An empty id matches nothing, so an override entry without an id cannot land on a binding that
// has none.
int InputAction::bindingIndexById(const std::string& id) const {
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (!id.empty() && sameName(bindings_[i].id, id)) return int(i);
    return -1;
}

// Composite rows stay at kNoControl because their path names the kind of composite, not a control.
void InputAction::resolve() {
    resolved_.assign(bindings_.size(), kNoControl);
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (!bindings_[i].isComposite) resolved_[i] = ControlPaths::find(bindings_[i].effectivePath());
}

// A changed binding must not leave the action held by a control it no longer has.
void InputAction::resolveAndSettle() {
    resolve();
    // The new controls are in place before the cancelled handlers run. An action that is not held
    // gets no event and keeps its phase.
    if (!actuating_.empty()) reset(true);
}

bool InputAction::applyBindingOverride(int bindingIndex, const std::string& path) {
    if (bindingIndex < 0 || size_t(bindingIndex) >= bindings_.size()) {
        Log::error("input: " + qualifiedName() + " has no binding " + std::to_string(bindingIndex));
        return false;
    }
    // An empty path means removal, so it must be handled before canonical(), whose empty result
    // means an unknown path.
    if (path.empty()) {
        removeBindingOverride(bindingIndex);
        return true;
    }
    std::string canon = ControlPaths::canonical(path);
    if (canon.empty()) {
        Log::error("input: unknown control path '" + path + "'");
        return false;
    }
    bindings_[size_t(bindingIndex)].overridePath = canon;
    resolveAndSettle();
    return true;
}

// A bad index is ignored without a log. A valid one settles the action even if it had no override,
// so a held action is cancelled.
void InputAction::removeBindingOverride(int bindingIndex) {
    if (bindingIndex < 0 || size_t(bindingIndex) >= bindings_.size()) return;
    bindings_[size_t(bindingIndex)].overridePath.clear();
    resolveAndSettle();
}

void InputAction::removeAllBindingOverrides() {
    for (auto& b : bindings_) b.overridePath.clear();
    resolveAndSettle();
}

// ordered_json keeps the members in the order they are inserted. Without overrides the result is
// {"bindings":[]}.
std::string InputAction::saveBindingOverridesAsJson() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& b : bindings_) {
        if (!b.hasOverride()) continue;
        nlohmann::ordered_json e;
        e["action"] = qualifiedName();
        e["id"] = b.id;
        e["path"] = b.overridePath;
        e["interactions"] = "";
        e["processors"] = "";
        list.push_back(std::move(e));
    }
    nlohmann::ordered_json doc;
    doc["bindings"] = std::move(list);
    return doc.dump();
}

bool InputAction::loadBindingOverridesFromJson(const std::string& json, bool removeExisting, std::string* error) {
    std::vector<OverrideEntry> entries;
    std::string why;
    if (!parseOverrides(json, entries, why)) {
        if (error) *error = why;
        return false;
    }
    // Nothing is touched until the whole text has parsed. When removeExisting is false, overrides
    // the text does not name stay.
    if (removeExisting)
        for (auto& b : bindings_) b.overridePath.clear();
    for (const auto& e : entries) {
        // If two entries carry the same id, the later one wins.
        int i = bindingIndexById(e.id);
        if (i < 0) continue;
        bindings_[size_t(i)].overridePath = ControlPaths::canonical(e.path);
    }
    resolveAndSettle();
    return true;
}

// Walks the parts directly after the composite and needs every Modifier down; without a Modifier
// the answer is false. It reads the shared control state, which therefore has to be updated before
// actions see the change.
bool InputAction::compositeModifierHeld(int comp) const {
    bool any = false;
    for (size_t i = size_t(comp) + 1; i < bindings_.size() && bindings_[i].isPartOfComposite; ++i) {
        if (!sameName(bindings_[i].name, "Modifier")) continue;
        any = true;
        if (!Input::isPressed(resolved_[i])) return false;
    }
    return any;
}

// Parts act under their composite's index. With 0 a composite, 1 its Modifier and 2 its Button,
// pressing the Button while the Modifier is down actuates 0, and letting go of either releases 0.
// Pressing the Modifier after the Button starts nothing.
void InputAction::handleControl(ControlId control, bool pressed, float value, const std::string& path) {
    int composite = -1;
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const InputBinding& b = bindings_[i];
        if (b.isComposite) {
            composite = int(i);
            continue;
        }
        // A plain binding ends the run of parts, so later bindings are not credited to the earlier
        // composite.
        if (!b.isPartOfComposite) composite = -1;
        if (resolved_[i] != control) continue;
        // Reported without touching actuating_, so a release arrives here as Performed with value
        // 0.
        if (type_ == InputActionType::PassThrough) {
            fire(InputActionPhase::Performed, path, pressed ? value : 0);
            continue;
        }
        if (composite < 0) {
            if (pressed) actuate(int(i), path, value);
            else release(int(i), path);
        } else if (sameName(b.name, "Button")) {
            // The button counts only when pressed while every modifier is held.
            if (pressed) {
                if (compositeModifierHeld(composite)) actuate(composite, path, value);
            } else {
                release(composite, path);
            }
        } else if (!pressed) {
            release(composite, path);
        }
    }
}

// Each binding is listed at most once, so a repeated press cannot demand a second release.
void InputAction::actuate(int bindingIndex, const std::string& control, float value) {
    if (std::find(actuating_.begin(), actuating_.end(), bindingIndex) != actuating_.end()) return;
    actuating_.push_back(bindingIndex);
    // Another control of the same action is already holding it: nothing new to report.
    if (actuating_.size() > 1) return;
    // The binding is already listed, so isPressed() is true inside the started handlers.
    fire(InputActionPhase::Started, control, value);
    if (actuating_.empty() || !enabled()) return;  // a started handler let go or disabled the map
    fire(InputActionPhase::Performed, control, value);
}

// With bindings 0 and 2 holding, releasing 0 reports nothing and releasing 2 fires Canceled.
void InputAction::release(int bindingIndex, const std::string& control) {
    auto it = std::find(actuating_.begin(), actuating_.end(), bindingIndex);
    // Not held through this binding (e.g. held before the map was enabled).
    if (it == actuating_.end()) return;
    actuating_.erase(it);
    if (actuating_.empty()) fire(InputActionPhase::Canceled, control, 0);
}

// Picks up controls that are already down, since handleControl() only hears of changes. The action
// must opt in through initialStateCheck_.
void InputAction::applyInitialState() {
    if (!initialStateCheck_ || !enabled()) return;
    int composite = -1;
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const InputBinding& b = bindings_[i];
        if (b.isComposite) {
            composite = int(i);
            continue;
        }
        if (!b.isPartOfComposite) composite = -1;
        if (!Input::isPressed(resolved_[i])) continue;
        if (composite < 0) actuate(int(i), b.effectivePath(), Input::value(resolved_[i]));
        else if (sameName(b.name, "Button") && compositeModifierHeld(composite))
            actuate(composite, b.effectivePath(), Input::value(resolved_[i]));
    }
}

// The list is cleared before Canceled fires, so handlers see the action as not pressed. Without
// notify the hold is dropped silently.
void InputAction::reset(bool notify) {
    bool wasHeld = !actuating_.empty();
    actuating_.clear();
    if (notify && wasHeld) fire(InputActionPhase::Canceled, "", 0);
    phase_ = enabled() ? InputActionPhase::Waiting : InputActionPhase::Disabled;
}

void InputAction::fire(InputActionPhase phase, const std::string& control, float value) {
    phase_ = phase == InputActionPhase::Canceled ? InputActionPhase::Canceled : phase;
    std::deque<Callback>* list = phase == InputActionPhase::Started     ? &started_
                                 : phase == InputActionPhase::Performed ? &performed_
                                                                        : &cancelled_;
    if (phase != InputActionPhase::Started && EventStream::active()) {
        EventStream::emit(phaseEvent(phase), {{"map", map_ ? map_->name() : ""}, {"action", name_}, {"control", control}});
    }
    InputCallbackContext ctx{*this, phase, control, value};
    // The size is read on every pass, so a handler attached by a running handler to the same list
    // is called in this round too.
    for (size_t k = 0; k < list->size(); ++k) (*list)[k](ctx);
    // Canceled lasts only while its handlers run, then the phase follows the map's state.
    if (phase == InputActionPhase::Canceled) phase_ = enabled() ? InputActionPhase::Waiting : InputActionPhase::Disabled;
}

}  // namespace tp
