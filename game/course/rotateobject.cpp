/*
 * Writes the joint targets for SweepMover's overrides: a rotation in apply, a position at the two
 * pauses. Each one fetches the joint through joint(), so without a joint they do nothing and the
 * error is logged once.
 */
#include "game/course/rotateobject.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace tetrapod {

void rotateobject::start() {
    SweepMover::start();
    joint();  // says at once when the scene forgot the joint
}

tp::ConfigurableJoint* rotateobject::joint() {
    tp::ConfigurableJoint* j = controlobject.get();
    if (!j && !warned_) {
        warned_ = true;
        tp::Log::error("rotateobject on '" + gameObject().name() + "': no joint to drive (controlobject)");
    }
    return j;
}

void rotateobject::apply() {
    // The angles are scaled before the conversion: target (0, 90, 0) at counttime 0.5 aims the
    // joint at 45 degrees about y.
    if (auto* j = joint()) j->targetRotation = tp::Quat::euler(target * counttime);
}

void rotateobject::pausedAtFar() {
    if (auto* j = joint()) j->targetPosition = tp::Vec3::up() * kLift;
}

void rotateobject::pausedAtStart() {
    if (auto* j = joint()) j->targetPosition = tp::Vec3::zero();
}

void rotateobject::reflect(tp::TypeBuilder<rotateobject>& t) {
    t.name("rotateobject").field("target", &rotateobject::target);
    reflectSweep(t);
}

}  // namespace tetrapod
