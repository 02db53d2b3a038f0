/*
 * Runs a four-stage sweep as a fraction, counttime, and leaves the pose to the subclass's apply().
 * update() moves the fraction only in stages 0 and 2; stages 1 and 3 wait for the delayed call
 * that sets the next stage.
 */
#include "game/course/SweepMover.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace tetrapod {

void SweepMover::start() {
    // Written as negated comparisons so that NaN is rejected too.
    if (!(time > 0) || !std::isfinite(time) || !(stoptime >= 0) || !std::isfinite(stoptime)) {
        broken_ = true;
        tp::Log::error("mover on '" + gameObject().name() + "': time must be positive and stoptime not negative (time " +
                       std::to_string(time) + ", stoptime " + std::to_string(stoptime) + "); it stays where it is");
    }
}

void SweepMover::update() {
    if (broken_ || (stage != 0 && stage != 2)) return;
    // With time 2 and frames of 0.5 s the step is 0.25: four frames reach 1, the fifth passes it
    // and is clamped.
    const float step = tp::Time::deltaTime() / time;
    if (stage == 0) {
        counttime += step;
        if (counttime > 1) {
            counttime = 1;
            if (stoptime != 0) {
                stage = 1;
                pausedAtFar();
                invoke("sweepBack", stoptime, [this] { stage = 2; });
            } else {
                stage = 2;
                reset = true;
            }
        }
    } else {
        counttime -= step;
        if (counttime < 0) {
            counttime = 0;
            if (stoptime != 0) {
                stage = 3;
                pausedAtStart();
                invoke("sweepOut", stoptime, [this] { stage = 0; });
            } else {
                stage = 0;
            }
        }
    }
    apply();
}

}  // namespace tetrapod
