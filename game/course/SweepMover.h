#pragma once
// The timed back-and-forth shared by movingobject2 and rotateobject: a sweep
// out over `time` seconds, an optional pause of `stoptime` at the far end, a
// sweep back and a pause at the start, on scaled frame time and scaled delayed
// calls (a paused game, time scale 0, holds it where it is).

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace tetrapod {

class SweepMover : public tp::Component {
public:
    float time = 1;       // scene: seconds of one sweep
    float stoptime = 0;   // scene: seconds paused at each end (0: none)
    int32_t stage = 0;    // 0 out, 1 paused far, 2 back, 3 paused at start
    float counttime = 0;  // 0 at the start .. 1 at the far end
    bool reset = false;   // raised for one physics step on turning at the far end without a pause

    void start() override;
    void update() override;
    void fixedUpdate() override { reset = false; }

    template <class T>
    static void reflectSweep(tp::TypeBuilder<T>& t) {
        t.template field<float>("time", &T::time)
            .template field<float>("stoptime", &T::stoptime)
            .template field<int32_t>("stage", &T::stage)
            .template field<float>("counttime", &T::counttime)
            .template field<bool>("reset", &T::reset);
    }

protected:
    // The pose at `counttime`; written in every frame that runs a sweep.
    virtual void apply() = 0;
    virtual void pausedAtFar() {}
    virtual void pausedAtStart() {}

private:
    bool broken_ = false;  // a sweep time that is not positive: stands still
};

}  // namespace tetrapod
