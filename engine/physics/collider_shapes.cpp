// Colliders as Bullet shapes: the shape itself, its pose and its mass per unit.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/internal.h"

namespace tp {

using namespace physics_detail;

// Splits a scale into the part along the capsule and the larger of the two across it, which keeps
// the cross-section round. A Y capsule scaled (2, 3, 1) gets 3 along and 2 across. Callers pass
// absolute values; with negative ones std::max would pick the wrong side.
CapsuleScale physics_detail::capsuleScale(CapsuleAxis axis, Vec3 s) {
    switch (axis) {
        case CapsuleAxis::X: return {s.x, std::max(s.y, s.z)};
        case CapsuleAxis::Y: return {s.y, std::max(s.x, s.z)};
        case CapsuleAxis::Z: return {s.z, std::max(s.x, s.y)};
    }
    return {};
}

// Volume and inertia for one unit of mass, about the shape's own centre and in the object's axes.
// The minimum sizes of buildShape are not applied here, so a flat box has zero volume. Planes and
// meshes leave the result as constructed.
MassShape physics_detail::massShapeOf(const Collider& c, Vec3 scale) {
    MassShape m;
    Vec3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    switch (c.kind()) {
        case Collider::Kind::Box: {
            Vec3 e = static_cast<const BoxCollider&>(c).size().scaled(s);
            e = {std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)};
            m.volume = e.x * e.y * e.z;
            // Solid box: each axis uses the two edges across it. Edges 1, 2, 3 give 13/12, 10/12
            // and 5/12.
            m.inertiaPerMass = btVector3(e.y * e.y + e.z * e.z, e.x * e.x + e.z * e.z, e.x * e.x + e.y * e.y) / 12.0f;
            break;
        }
        case Collider::Kind::Sphere: {
            float r = static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
            m.volume = 4.0f / 3.0f * kPi * r * r * r;
            float i = 0.4f * r * r;
            m.inertiaPerMass = btVector3(i, i, i);
            break;
        }
        case Collider::Kind::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            int ax = int(cap.axis());
            CapsuleScale cs = capsuleScale(cap.axis(), s);
            float r = cap.radius() * cs.across;
            // A height under twice the radius leaves no cylinder, and the capsule counts as a
            // sphere. Radius 0.5 and height 2 give 0.5 here.
            float hh = std::max(0.0f, cap.height() * cs.along * 0.5f - r);  // half the cylinder
            float vc = kPi * r * r * 2 * hh, vs = 4.0f / 3.0f * kPi * r * r * r;
            m.volume = vc + vs;
            // A zero radius gives no volume; leaving now avoids dividing by it.
            if (m.volume <= 0) break;
            float mc = vc / m.volume, ms = vs / m.volume;
            float iAxis = mc * 0.5f * r * r + ms * 0.4f * r * r;
            // The caps are half spheres shifted out by hh, which adds the hh² and 0.75·hh·r terms.
            // With r = 0.5 and hh = 0.5 the mass splits 0.6 to 0.4, giving 0.115 along the axis
            // and 0.3025 across it.
            float iCross = mc * (r * r / 4 + (2 * hh) * (2 * hh) / 12) +
                           ms * (0.4f * r * r + hh * hh + 0.75f * hh * r);
            btVector3 in(iCross, iCross, iCross);
            // Relies on CapsuleAxis values being the vector indices 0, 1 and 2.
            in[ax] = iAxis;
            m.inertiaPerMass = in;
            break;
        }
        default:
            break;
    }
    return m;
}

// World pose of the shape without its scale. The centre is multiplied by the signed scale before
// it is rotated, so a mirrored object mirrors the offset. Centre (0, 1, 0) at scale 2 on an
// unrotated object at (0, 5, 0) lands at (0, 7, 0).
btTransform PhysicsWorld::Impl::colliderFrame(const ColliderRec& c) const {
    const Transform& t = c.collider->gameObject().transform();
    Quat r = t.rotation();
    Vec3 p = t.position() + r * c.collider->center().scaled(t.lossyScale());
    if (c.collider->kind() == Collider::Kind::Capsule) {
        // Bullet's capsules stand on y; turn x and z capsules onto their axis.
        auto ax = static_cast<const CapsuleCollider*>(c.collider)->axis();
        if (ax == CapsuleAxis::X) r = r * Quat::axisAngle(Vec3::forward(), -90);
        else if (ax == CapsuleAxis::Z) r = r * Quat::axisAngle(Vec3::right(), 90);
    }
    return btTransform(bt(r), bt(p));
}

// Brings the shape up to date with the collider's settings and world scale. It does not touch the
// collision object, so the caller must refresh its bounds or hand it the new shape.
void PhysicsWorld::Impl::buildShape(ColliderRec& c) {
    Collider& col = *c.collider;
    Vec3 s = col.gameObject().transform().lossyScale();
    Vec3 as{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    // Remembered so that sync can tell a scale change from a plain move.
    c.shapeScale = s;
    // The old shape is parked in the graveyard, not deleted, since a collision object may still
    // point at it.
    auto keep = [&](btCollisionShape* fresh) {
        if (c.shape) graveyard.push_back(std::move(c.shape));
        c.shape.reset(fresh);
    };
    switch (col.kind()) {
        case Collider::Kind::Box: {
            Vec3 e = static_cast<BoxCollider&>(col).size().scaled(as) * 0.5f;
            // Zero or negative edges become a thin but valid box, at least 1e-4 in each half
            // extent.
            btVector3 he(std::max(std::fabs(e.x), 1e-4f), std::max(std::fabs(e.y), 1e-4f), std::max(std::fabs(e.z), 1e-4f));
            auto* box = dynamic_cast<btBoxShape*>(c.shape.get());
            if (!box) {
                box = new btBoxShape(btVector3(1, 1, 1));
                keep(box);
            }
            // Unit box scaled in place: contacts and their warm start survive a resize.
            float margin = std::min(0.004f, float(std::min({he.x(), he.y(), he.z()})) * 0.2f);
            // The margin is a fifth of the smallest half extent, up to 0.004: a half extent of
            // 0.01 gets 0.002, one of 0.5 gets 0.004.
            box->setMargin(margin);
            // The unit box has half extents of 1, so the scaling is the half extents themselves.
            box->setLocalScaling(he);
            break;
        }
        case Collider::Kind::Sphere: {
            float r = std::max(1e-4f, static_cast<SphereCollider&>(col).radius() * std::max({as.x, as.y, as.z}));
            auto* sph = dynamic_cast<btSphereShape*>(c.shape.get());
            if (!sph) {
                sph = new btSphereShape(r);
                keep(sph);
            }
            sph->setUnscaledRadius(r);
            break;
        }
        case Collider::Kind::Capsule: {
            auto& cap = static_cast<CapsuleCollider&>(col);
            CapsuleScale cs = capsuleScale(cap.axis(), as);
            float r = std::max(1e-4f, cap.radius() * cs.across);
            // The floor keeps the y scale above zero when the height leaves no cylinder, as with
            // height 1 and radius 0.5.
            float hh = std::max(1e-5f, cap.height() * cs.along * 0.5f - r);
            // A unit capsule scaled in place (radius on x and z, half height on y).
            auto* capsule = dynamic_cast<btCapsuleShape*>(c.shape.get());
            if (!capsule) {
                // Bullet's height excludes the caps, so 2 means a half cylinder of 1 and the
                // scaling below can be given in real units.
                capsule = new btCapsuleShape(1, 2);
                keep(capsule);
            }
            capsule->setLocalScaling(btVector3(r, hh, r));
            break;
        }
        case Collider::Kind::Plane:
            keep(new btStaticPlaneShape(btVector3(0, 1, 0), 0));
            break;
        case Collider::Kind::Mesh: {
            auto& mesh = static_cast<MeshCollider&>(col);
            c.meshVertices.clear();
            for (Vec3 v : mesh.vertices()) {
                // The signed scale goes into the vertices, so a mirrored object gets a mirrored
                // mesh.
                Vec3 w = v.scaled(s);
                c.meshVertices.insert(c.meshVertices.end(), {w.x, w.y, w.z});
            }
            c.meshIndices.assign(mesh.indices().begin(), mesh.indices().end());
            // Without a whole triangle there is nothing to build a tree over; an empty shape
            // stands in.
            if (c.meshIndices.size() < 3 || c.meshVertices.empty()) {
                keep(new btEmptyShape());
                c.meshData.reset();
                break;
            }
            // Bullet's array only points at meshIndices and meshVertices, so both must stay in
            // place for as long as the shape is used.
            auto data = std::make_unique<btTriangleIndexVertexArray>(
                int(c.meshIndices.size() / 3), c.meshIndices.data(), int(3 * sizeof(int)),
                int(c.meshVertices.size() / 3), c.meshVertices.data(), int(3 * sizeof(btScalar)));
            keep(new btBvhTriangleMeshShape(data.get(), true));
            // Moving the pointer leaves the array at the same address, which the new shape refers
            // to. The record has to own it because the shape does not.
            c.meshData = std::move(data);
            break;
        }
    }
    c.shapeDirty = false;
}

}  // namespace tp
