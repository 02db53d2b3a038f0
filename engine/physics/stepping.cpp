// One fixed step: continuous forces and kinematic motion spread over equal
// substeps, Bullet stepped once per substep.

#include "engine/core/game_object.h"
#include "engine/physics/internal.h"

namespace tp {

using namespace physics_detail;

void PhysicsWorld::Impl::step(float dt) {
    sync();
    int n = pw.substeps();
    float h = dt / float(n);
    for (auto& j : joints) j->h = h;
    // Continuous forces gathered since the last step act on every substep.
    for (auto& up : bodies) {
        BodyRec& b = *up;
        if (b.body) b.preVel = b.body->getLinearVelocity();
        b.force = b.rb->force_;
        b.torque = b.rb->torque_;
        b.rb->force_ = b.rb->torque_ = Vec3{};
    }
    for (int s = 0; s < n; ++s) {
        for (auto& up : bodies) {
            BodyRec& b = *up;
            if (!b.body || !b.inWorld) continue;
            if (b.rb->isKinematic()) {
                if (!b.kinematicMove) continue;
                float t = float(s + 1) / float(n);
                btTransform next;
                next.setOrigin(b.kinStart.getOrigin().lerp(b.kinEnd.getOrigin(), t));
                next.setRotation(b.kinStart.getRotation().slerp(b.kinEnd.getRotation(), t));
                btTransform prev = b.body->getCenterOfMassTransform();
                btVector3 lin, ang;
                btTransformUtil::calculateVelocity(prev, next, h, lin, ang);
                b.body->setLinearVelocity(lin);
                b.body->setAngularVelocity(ang);
                b.body->setCenterOfMassTransform(next);
                b.body->setInterpolationWorldTransform(prev);
                continue;
            }
            if (b.force != Vec3{}) b.body->applyCentralForce(bt(b.force));
            if (b.torque != Vec3{}) b.body->applyTorque(bt(b.torque));
            // Drags too strong for Bullet's damping, at the point of the
            // substep where Bullet would have damped (before the solver).
            if (dragBeyondBullet(b.rb->drag()))
                b.body->setLinearVelocity(b.body->getLinearVelocity() * std::exp(-b.rb->drag() * h));
            if (dragBeyondBullet(b.rb->angularDrag()))
                b.body->setAngularVelocity(b.body->getAngularVelocity() * std::exp(-b.rb->angularDrag() * h));
        }
        dyn->stepSimulation(h, 0, h);
        for (auto& up : bodies) {
            BodyRec& b = *up;
            if (!b.body || !b.inWorld) continue;
            float maxW = b.rb->maxAngularVelocity();
            btVector3 w = b.body->getAngularVelocity();
            if (maxW > 0 && w.length2() > maxW * maxW) b.body->setAngularVelocity(w * (maxW / w.length()));
            b.moveTriggers();
        }
        collectHits();
    }
    writeBack();
    deliverEvents();
}

}  // namespace tp
