/*
 * begin() switches the chair's controls off and starts its rebinding; update() polls the operation
 * and switches them on again once it has ended. chair_ is set only while a rebinding is pending.
 */
#include "game/content/sandbox/SandboxRebind.h"

#include "engine/core/world.h"
#include "game/chair/KeyRebinding.h"
#include "game/chair/MC_Control.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/content/sandbox/Sandbox.h"

namespace tetrapod {

bool SandboxRebind::begin(int key) {
    tp::GameObject* obj = Sandbox::chair(world());
    MC_Control* chair = obj ? chairController(*obj) : nullptr;
    if (!chair || !chair->rebinding) return false;
    chair->ControlTrigger(false);
    chair->keyrebind(key);
    chair_ = chair;
    return true;
}

void SandboxRebind::update() {
    MC_Control* chair = chair_.get();
    if (!chair) return;
    const auto& op = chair->rebinding->rebindOperation;
    // An operation that is gone or was not started counts as ended, which gives the controls back.
    if (op && op->started() && !op->completed() && !op->canceled() && !op->disposed()) return;
    chair->ControlTrigger(true);
    chair_.reset();
}

}  // namespace tetrapod
