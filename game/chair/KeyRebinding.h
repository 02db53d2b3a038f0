#pragma once
// The rebinding of the ten chair keys, shared by both chair controllers: they
// own one KeyRebinding over their own ChairControl and forward keyrebind to it.
// Choices are stored in PlayerDataControl::playerdata.remapping as key-binding
// texts and re-applied to the controller's actions.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/rebinding_operation.h"
#include "game/chair/ChairControl.h"

namespace tetrapod {

// One binding override of a key-binding record.
struct bindings {
    std::string action;
    std::string id;
    std::string path;
    std::string interactions;
    std::string processors;
};

// The key-binding record: {"bindings":[{...}]}; only the first element is read.
struct keybind {
    std::vector<tetrapod::bindings> bindings;

    // Null when the text is not such a record (or has no binding).
    static std::unique_ptr<keybind> fromJson(const std::string& text);
    // The same layout the platform exports: members in the order above.
    std::string toJson() const;
};

class KeyRebinding {
public:
    explicit KeyRebinding(ChairControl& controls) : controls_(controls) {}
    ~KeyRebinding();
    KeyRebinding(const KeyRebinding&) = delete;
    KeyRebinding& operator=(const KeyRebinding&) = delete;

    // The interactive rebinding in progress or last started (none at first).
    std::shared_ptr<tp::RebindingOperation> rebindOperation;
    // Refreshes the settings panel's key labels after a stored rebinding
    // (showkey() of the level or room menu controller); empty until one exists.
    std::function<void()> showkey;

    // Loads every non-empty stored entry as its action's overrides, replacing
    // the overrides it had. Damaged entries are logged and skipped.
    static void loadStoredOverrides(ChairControl& controls);
    void loadStoredOverrides() { loadStoredOverrides(controls_); }

    // Key number 0..9; others are logged and ignored.
    void keyrebind(int key);
    // Starts the interactive rebinding of the keyboard binding of key `key`'s
    // action (`actionToRebind`; another action is refused). The chair map must
    // be disabled first.
    void RemapButtonClicked(tp::InputAction& actionToRebind, int key);
    // Stores the chosen control (a gamepad control is not stored), swapping with
    // the entry that held it, saves the record and re-applies all overrides.
    void Saverebind(tp::InputAction& actionToRebind, int key, const std::string& origin);

    // The path the label of key `key` shows ("W" for "<Keyboard>/w"); "" when
    // the entry is empty or damaged.
    static std::string keyLabel(int key);
    // The key that key `key`'s action answers to now: the stored override's,
    // else the default binding's ("Q"); "" for a key number out of range.
    static std::string currentKeyLabel(int key);

private:
    ChairControl& controls_;
};

}  // namespace tetrapod
