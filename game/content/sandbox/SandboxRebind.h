#pragma once
// Rebinding a chair key from the Sandbox's console (`rebind K`): the chair's
// map is switched off (the platform rebinds only disabled actions), the next
// key pressed becomes key K's binding through the chair's own rebinding (so
// it is stored in the player record like a settings-panel choice), and the
// chair answers its keys again once the rebinding completed or was cancelled
// (Escape), or when the chair was replaced meanwhile.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"

namespace tetrapod {

class MC_Control;

class SandboxRebind : public tp::Component {
public:
    // Starts rebinding key `key` (0-9) of the scene's chair; false when there is no chair.
    bool begin(int key);

    void update() override;

    static void reflect(tp::TypeBuilder<SandboxRebind>& t) { t.name("SandboxRebind"); }

private:
    tp::Ref<MC_Control> chair_;  // the chair whose map waits for the rebinding
};

}  // namespace tetrapod
