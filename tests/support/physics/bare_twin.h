#pragma once
// A scene's physics on bare Bullet: the dynamic bodies, static colliders and
// joints of a PhysicsWorld copied onto a Bullet world of their own that shares
// their shapes, collision filter and joint fields. Stepping it is what Bullet
// alone costs for the same scene, so the component layer's share can be
// measured on any scene rather than on one fixed rig.
//
// mirror() copies every body's pose and velocities from the world; a step
// after it solves the problem the world's own step solved from that state
// (with the continuous forces of the world's last step).

#include <memory>

#include "engine/core/math.h"

namespace tp {

class PhysicsWorld;
class RigidBody;

class BareBulletTwin {
public:
    // Throws std::invalid_argument for parts it cannot copy (kinematic bodies, triggers).
    explicit BareBulletTwin(PhysicsWorld& world);
    ~BareBulletTwin();
    BareBulletTwin(const BareBulletTwin&) = delete;
    BareBulletTwin& operator=(const BareBulletTwin&) = delete;

    void mirror();
    // One fixed step in the world's substeps, Bullet only.
    void step(float dt);
    // Pairs of parts within 5 mm of each other after the last step (the
    // distance at which the world reports a contact).
    int touchingPairs() const;
    // Where the twin of a world's body has its centre of mass.
    Vec3 centerOfMass(const RigidBody& body) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tp
