#pragma once
// A small action document and helpers that drive tp::Input the way the
// InputSystem does: changes are queued and delivered by update().

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/input_action_asset.h"

namespace inputtest {

// Map "Play": Jump (space, gamepad south), Fire (mouse left), Combo (composite
// dpad/right + dpad/down), Held (q, initial-state check on).
inline const char* kDoc = R"({
  "name": "Test",
  "maps": [{
    "name": "Play", "id": "11111111-0000-4000-8000-000000000001",
    "actions": [
      {"name": "Jump", "type": "Button", "id": "a1", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
      {"name": "Fire", "type": "Button", "id": "a2", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
      {"name": "Combo", "type": "Button", "id": "a3", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
      {"name": "Held", "type": "Button", "id": "a4", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": true}
    ],
    "bindings": [
      {"name": "", "id": "b1", "path": "<Gamepad>/buttonSouth", "interactions": "", "processors": "", "groups": "", "action": "Jump", "isComposite": false, "isPartOfComposite": false},
      {"name": "", "id": "b2", "path": "<Keyboard>/space", "interactions": "", "processors": "", "groups": "", "action": "Jump", "isComposite": false, "isPartOfComposite": false},
      {"name": "", "id": "b3", "path": "<Mouse>/leftButton", "interactions": "", "processors": "", "groups": "", "action": "Fire", "isComposite": false, "isPartOfComposite": false},
      {"name": "Button With One Modifier", "id": "b4", "path": "ButtonWithOneModifier", "interactions": "", "processors": "", "groups": "", "action": "Combo", "isComposite": true, "isPartOfComposite": false},
      {"name": "Modifier", "id": "b5", "path": "<Gamepad>/dpad/right", "interactions": "", "processors": "", "groups": "", "action": "Combo", "isComposite": false, "isPartOfComposite": true},
      {"name": "Button", "id": "b6", "path": "<Gamepad>/dpad/down", "interactions": "", "processors": "", "groups": "", "action": "Combo", "isComposite": false, "isPartOfComposite": true},
      {"name": "", "id": "b7", "path": "<Keyboard>/q", "interactions": "", "processors": "", "groups": "", "action": "Held", "isComposite": false, "isPartOfComposite": false}
    ]
  }],
  "controlSchemes": []
})";

// Records every callback of every action of an asset as "Action+" (performed),
// "Action-" (cancelled).
struct Recorder {
    std::vector<std::string> log;
    void attach(tp::InputActionAsset& asset) {
        for (auto& m : asset.actionMaps())
            for (auto& a : m->actions()) {
                std::string n = a->name();
                a->onPerformed([this, n](const tp::InputCallbackContext&) { log.push_back(n + "+"); });
                a->onCancelled([this, n](const tp::InputCallbackContext&) { log.push_back(n + "-"); });
            }
    }
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

// Queues a change from a device source and delivers it as the next frame would.
struct Driver {
    double now = 0;
    void press(const std::string& path, int source = tp::kSourceKeyboard) { change(path, true, source); }
    void release(const std::string& path, int source = tp::kSourceKeyboard) { change(path, false, source); }
    void change(const std::string& path, bool pressed, int source) {
        if (!tp::Input::queueControl(path, pressed, source)) throw std::runtime_error("unknown path " + path);
        frame();
    }
    void frame(double dt = 1.0 / 60) {
        now += dt;
        tp::Input::update(now);
    }
};

}  // namespace inputtest
