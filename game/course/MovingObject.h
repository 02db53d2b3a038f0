#pragma once
// Pushes its rigid body at `speed` along `forwardDir` and back, turning once
// it is `maxdis` out and again behind its start (where it is put back exactly),
// standing `stoptime` seconds of scaled time at each turn. When the body hangs
// on a configurable joint (the level builder's platforms do: free along the
// way, locked across it and in every turn), the joint's velocity drive is given
// the same velocity, so a chair landing on the platform does not stall it.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigid_body.h"

namespace tetrapod {

class MovingObject : public tp::Component {
public:
    float speed = 1;        // scene: m/s
    float maxdis = 1;       // scene: metres out from the start
    float stoptime = 0;     // scene: seconds standing at each turn
    tp::Vec3 forwardDir{0, 0, 1};  // scene: the way out (world)
    tp::Vec3 startpos;
    tp::Ref<tp::RigidBody> rb;
    tp::Ref<tp::ConfigurableJoint> joint;  // optional; found on the object when unset
    bool stop = false;
    bool forward = true;

    void start() override;
    void update() override;
    static void reflect(tp::TypeBuilder<MovingObject>& t);

private:
    void setVelocity(tp::Vec3 v);
    void pause();
};

}  // namespace tetrapod
