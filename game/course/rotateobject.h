#pragma once
// Turns a jointed part by driving its configurable joint's target rotation
// from none to the Euler angles `target` on the timed sweep of SweepMover. The
// joint's drives do the turning, so the part pushes what it meets. While it
// waits at the far end the joint lifts the part by 0.2 m; at the start it
// lowers it again.

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/physics/configurable_joint.h"
#include "game/course/SweepMover.h"

namespace tetrapod {

class rotateobject : public SweepMover {
public:
    static constexpr float kLift = 0.2f;  // metres along up while paused at the far end

    tp::Vec3 target;                              // scene: Euler degrees of the far end
    tp::Ref<tp::ConfigurableJoint> controlobject; // scene: the driven joint

    void start() override;
    static void reflect(tp::TypeBuilder<rotateobject>& t);

protected:
    void apply() override;
    void pausedAtFar() override;
    void pausedAtStart() override;

private:
    bool warned_ = false;
    tp::ConfigurableJoint* joint();
};

}  // namespace tetrapod
