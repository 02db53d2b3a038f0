#pragma once
// The course's level controller, declared with only what the chair calls. The
// course's level flow completes it; until a scene creates one, `Instance` reads
// empty and the chair's calls are skipped.

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace tetrapod {

class LevelControl : public tp::Component {
public:
    static inline tp::Ref<LevelControl> Instance;

    // Virtual so the chair's tests can count its calls.
    // Starts the level timer on the level's first move.
    virtual void startedtimer() {}
    // Toggles the pre-start fast-forward.
    virtual void speedup() {}
    // Refreshes the settings panel's key labels after a rebinding.
    virtual void showkey() {}
};

}  // namespace tetrapod
