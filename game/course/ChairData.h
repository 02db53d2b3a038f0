#pragma once
// The single-player chair body, declared with only what the chair and its
// template need. The course's chair-body work completes it; while a chair has
// none on its seat, the controller's save-point and camera-lock calls are skipped.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace tetrapod {

class Legs1;

class ChairData : public tp::Component {
public:
    std::vector<tp::Ref<Legs1>> legs;          // scene: every leg part's link
    std::vector<tp::Ref<tp::GameObject>> foot; // scene: foot points at the leg tips
    tp::Ref<tp::GameObject> camFollow;         // scene: the camera's follow point
    bool opposite = false;                     // scene
    bool turnOff = false;                      // scene

    // Virtual so the chair's tests can count its calls.
    virtual void setsavepoint() {}
    virtual void LockCam() {}
    // The level controller's calls: back to the last save point (the in-level
    // menu's checkpoint entry), and a fresh stage after a restart.
    virtual void MovetoSavePoint() {}
    virtual void resetstage() {}
};

}  // namespace tetrapod
