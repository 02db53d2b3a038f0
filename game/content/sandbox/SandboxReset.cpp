/*
 * Turns a press of Backspace or of the gamepad's select button into a fresh chair. The action's
 * callback only sets pending_, and update() does the respawn, so the chair is not destroyed in the
 * middle of input handling and several presses before one update give one reset.
 */
#include "game/content/sandbox/SandboxReset.h"

#include "engine/input/input_action_asset.h"
#include "game/content/sandbox/Sandbox.h"

namespace tetrapod {

namespace {
// Backspace is also the menus' Back, but no menu listens in the Sandbox.
constexpr const char* kDocument = R"({
  "name": "SandboxControl",
  "maps": [{
    "name": "Sandbox",
    "id": "3f0c2a9e-5b7d-4c61-9e8a-7d2b6f4a1c05",
    "actions": [{"name": "Reset", "type": "Button", "id": "b6e1d7c4-2f3a-4e89-a150-6c9d8e2f7a31",
                 "expectedControlType": "Button", "processors": "", "interactions": "",
                 "initialStateCheck": false}],
    "bindings": [
      {"name": "", "id": "0d4e9b2a-7c15-4f6e-8a3b-5e1f9c7d2b48", "path": "<Keyboard>/backspace",
       "interactions": "", "processors": "", "groups": "", "action": "Reset",
       "isComposite": false, "isPartOfComposite": false},
      {"name": "", "id": "9a7c3e1f-4b2d-4d58-b6e0-2f8a1c5d7e93", "path": "<Gamepad>/select",
       "interactions": "", "processors": "", "groups": "", "action": "Reset",
       "isComposite": false, "isPartOfComposite": false}
    ]
  }],
  "controlSchemes": []
})";
}  // namespace

// Members are initialised in the order of their declaration, so asset_ must be declared before
// reset_, which is looked up in it. "Sandbox/Reset" is the map's and the action's name in
// kDocument.
SandboxReset::SandboxReset()
    : asset_(tp::InputActionAsset::fromJson(kDocument)), reset_(asset_->findAction("Sandbox/Reset", true)) {
    reset_->onPerformed([this](const tp::InputCallbackContext&) { pending_ = true; });
}

SandboxReset::~SandboxReset() = default;

void SandboxReset::onEnable() { asset_->Enable(); }
void SandboxReset::onDisable() {
    asset_->Disable();
    // A press not yet handled is dropped here, or it would reset the chair once the component is
    // enabled again.
    pending_ = false;
}

void SandboxReset::update() {
    if (!pending_) return;
    pending_ = false;
    Sandbox::reset(world(), "key");
    // Counts resets by key only; the console calls Sandbox::reset() directly.
    ++resets_;
}

void SandboxReset::reflect(tp::TypeBuilder<SandboxReset>& t) { t.name("SandboxReset").field("resets", &SandboxReset::resets_); }

}  // namespace tetrapod
