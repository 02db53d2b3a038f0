/*
 * Drives a body back and forth by setting its velocity each frame, with two flags as state:
 * forward picks the direction and stop holds it still. update() measures progress along
 * forwardDir, flips forward at an end and calls pause(), whose delayed call clears stop again.
 * maxdis is in metres only while forwardDir has length 1.
 */
#include "game/course/MovingObject.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace tetrapod {

void MovingObject::start() {
    startpos = transform().position();
    rb = gameObject().getComponent<tp::RigidBody>();
    if (!joint) joint = gameObject().getComponent<tp::ConfigurableJoint>();
    if (!rb) tp::Log::error("MovingObject on '" + gameObject().name() + "': needs a rigid body to push");
    setVelocity(forwardDir * speed);
    forward = true;
}

void MovingObject::update() {
    if (stop) {
        setVelocity(tp::Vec3::zero());
        return;
    }
    const float b = (transform().position() - startpos).dot(forwardDir);
    // With forwardDir (0, 0, 1) and maxdis 3, a body 3.1 out along z gives b = 3.1 and turns.
    // Flipping forward keeps the same end from triggering again on resuming.
    if (b > maxdis && forward) {
        forward = false;
        pause();
    } else if (b < 0 && !forward) {
        forward = true;
        transform().setPosition(startpos);
        pause();
    }
    setVelocity(forwardDir * (forward ? speed : -speed));
}

void MovingObject::pause() {
    stop = true;
    invoke("resume", stoptime, [this] { stop = false; });
}

void MovingObject::setVelocity(tp::Vec3 v) {
    if (tp::RigidBody* body = rb.get()) body->setVelocity(v);
    if (tp::ConfigurableJoint* j = joint.get()) {
        // Joint space: x along the joint's axis, y along its secondary axis
        // made orthogonal, z their cross product, all turned with the body.
        const tp::Quat r = transform().rotation();
        const tp::Vec3 x = (r * j->axis()).normalized();
        tp::Vec3 y = r * j->secondaryAxis();
        // Taking out the part along x leaves y at right angles to it; parallel axes would leave
        // nothing to normalize.
        y = (y - x * y.dot(x)).normalized();
        j->targetVelocity = {v.dot(x), v.dot(y), v.dot(x.cross(y))};
    }
}

void MovingObject::reflect(tp::TypeBuilder<MovingObject>& t) {
    t.name("MovingObject")
        .field("speed", &MovingObject::speed)
        .field("maxdis", &MovingObject::maxdis)
        .field("stoptime", &MovingObject::stoptime)
        .field("forwardDir", &MovingObject::forwardDir)
        .field("startpos", &MovingObject::startpos)
        .field("stop", &MovingObject::stop)
        .field("forward", &MovingObject::forward);
}

}  // namespace tetrapod
