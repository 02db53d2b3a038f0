#pragma once
// The course's level controller, declared with only what the chair calls. The
// course's level flow completes it; until a scene creates one, `Instance` reads
// empty and the chair's calls are skipped.

#include <array>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace tetrapod {

class LevelControl : public tp::Component {
public:
    static inline tp::Ref<LevelControl> Instance;

    int level = 0;                       // the current level, 0 to 11
    int savepointleft = 2;               // save-point activations left in this level
    bool ended = false;                  // the level is finished
    std::array<bool, 4> level3flags{};   // level 2's stone targets holding a stone this step

    // Virtual so the chair's and the chair body's tests can count its calls.
    // Starts the level timer on the level's first move.
    virtual void startedtimer() {}
    // Toggles the pre-start fast-forward.
    virtual void speedup() {}
    // Refreshes the settings panel's key labels after a rebinding.
    virtual void showkey() {}
    // The chair body's reports: one activation used, none left, the goal
    // reached, the next level asked for, a stone in target `id` on level 2.
    virtual void saveminusone() {}
    virtual void nomoresaveptfx() {}
    virtual void endgame() {}
    virtual void setnewLevel(int lv) { (void)lv; }
    virtual void setLevel3flags(int id) { (void)id; }
};

}  // namespace tetrapod
