// Configurable joints as Bullet constraints: frames and anchors taken from the
// bodies' poses when the joint is built.
#include <cmath>

#include "engine/core/log.h"

#include "engine/core/game_object.h"
#include "engine/physics/internal.h"

namespace tp {

using namespace physics_detail;

// Turns a joint component into a Bullet constraint between two bodies, or between one body and the
// fixed body. buildJoint calls unbuildJoint first, so a rebuild leaves no old constraint in the
// dynamics world, then measures both frames and anchors from the poses of that moment. If a body
// is not ready yet, it leaves with no constraint and a cleared dirty flag, so the joint needs
// marking dirty again, as addBody does.
void PhysicsWorld::Impl::unbuildJoint(JointRec& j) {
    if (j.constraint) {
        // The dynamics world holds a raw pointer, so the constraint must leave it before being
        // destroyed.
        dyn->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    j.a = j.b = nullptr;
    j.dirty = true;
    anyJointDirty = true;
}

void PhysicsWorld::Impl::buildJoint(JointRec& j) {
    ConfigurableJoint& cj = *j.joint;
    unbuildJoint(j);
    // Has to follow unbuildJoint, which has just set the flag.
    j.dirty = false;
    RigidBody* own = cj.gameObject().getComponent<RigidBody>();
    BodyRec* a = own ? own->rec_ : nullptr;
    RigidBody* other = cj.connectedBody();
    BodyRec* b = other ? other->rec_ : nullptr;
    if (!a || !a->body || (other && (!b || !b->body)) || a == b) {
        if (!own && !j.warned) {
            Log::warning("joint on '" + cj.gameObject().path() + "' has no rigid body: it does nothing");
            j.warned = true;
        }
        return;  // waits for its bodies
    }
    j.a = a;
    j.b = b;
    const Transform& ta = cj.gameObject().transform();
    Vec3 axis = cj.axis().normalized();
    if (axis.sqrLength() < 1e-12f) axis = Vec3::right();
    Vec3 sec = cj.secondaryAxis() - axis * axis.dot(cj.secondaryAxis());
    // A secondary axis parallel to the main one leaves nothing after the projection. Up replaces
    // it, or forward when the axis is nearly vertical: (0, 1, 0) gives (0, 0, 1).
    if (sec.sqrLength() < 1e-10f) sec = std::fabs(axis.y) < 0.9f ? Vec3::up() - axis * axis.y : Vec3::forward() - axis * axis.z;
    sec = sec.normalized();
    Vec3 third = axis.cross(sec);
    btMatrix3x3 m(axis.x, sec.x, third.x, axis.y, sec.y, third.y, axis.z, sec.z, third.z);
    btQuaternion frameA;
    m.getRotation(frameA);
    j.frameA = frameA.normalized();
    j.anchorA = bt(cj.anchor().scaled(ta.lossyScale()));
    btTransform fa = a->frame();
    btVector3 worldAnchor = fa * j.anchorA;
    btQuaternion worldFrame = fa.getRotation() * j.frameA;
    if (b) {
        btTransform fb = b->frame();
        // Chosen so that both frames coincide in the world at build time, which makes this pose
        // the joint's zero rotation.
        j.frameB = (fb.getRotation().inverse() * worldFrame).normalized();
        if (cj.autoConfigureConnectedAnchor()) {
            j.anchorB = fb.inverse() * worldAnchor;
            Vec3 sc = other->gameObject().transform().lossyScale();
            Vec3 local = tp3(j.anchorB);
            // Stored without the scale: 1 at scale 2 becomes 0.5, and a zero scale gives 0 instead
            // of a division by zero.
            cj.connectedAnchor_ = {sc.x != 0 ? local.x / sc.x : 0, sc.y != 0 ? local.y / sc.y : 0, sc.z != 0 ? local.z / sc.z : 0};
        } else {
            j.anchorB = bt(cj.connectedAnchor().scaled(other->gameObject().transform().lossyScale()));
        }
    } else {
        j.frameB = worldFrame.normalized();
        if (cj.autoConfigureConnectedAnchor()) {
            j.anchorB = worldAnchor;
            cj.connectedAnchor_ = tp3(worldAnchor);
        } else {
            j.anchorB = bt(cj.connectedAnchor());
        }
    }
    j.h = pw.world_.time().fixedDeltaTime / float(pw.substeps());
    j.constraint = std::make_unique<JointConstraint>(j, *a->body, b ? *b->body : *fixedBody);
    // Bullet's flag disables collision between the linked bodies, hence the negation.
    dyn->addConstraint(j.constraint.get(), !cj.enableCollision());
}

}  // namespace tp
