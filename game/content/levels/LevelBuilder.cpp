/*
 * Turns one level row into world objects: pieces with colliders, bodies, looks and movers, then
 * save points, stone targets and the goal. Both ways in check the full row before making an object
 * from it, and the building code leans on that check: it dereferences optionals, divides and
 * normalises without testing again. One way puts the row under a given parent and leaves gravity,
 * look, lights and camera to its caller; the other builds at the root and sets those too.
 * Renderers of things that stay put are collected on the way and baked together at the end.
 */
#include "game/content/levels/LevelBuilder.h"

#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/camera/orbit_camera_rig.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/ambient_occlusion.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "game/arena/StoneBallA.h"
#include "game/content/PhysicsLayers.h"
#include "game/content/chairs/ChairSounds.h"
#include "game/content/levels/LevelTable.h"
#include "game/course/MovingObject.h"
#include "game/course/SavePoints.h"
#include "game/course/movingobject2.h"
#include "game/course/rotateobject.h"

namespace tetrapod {

namespace {
using tp::Vec3;

// Both plane scales divide by this: a plane 20 wide needs scale 2.
constexpr float kPlaneMeshSize = 10;     // the Plane primitive's width at scale 1
constexpr size_t kStoneTargets = 4;      // the level controller's four flags

const char* kindName(PieceKind kind) {
    switch (kind) {
        case PieceKind::Plane: return "plane";
        case PieceKind::Box: return "box";
        case PieceKind::Ramp: return "ramp";
        case PieceKind::Step: return "step";
        case PieceKind::Ball: return "ball";
        case PieceKind::Marking: return "marking";
        case PieceKind::Line: return "line";
    }
    // Reached only by a value outside the enum, which the row check then reports as an unknown
    // kind. The switch has no default, so a compiler can warn when a new kind is not handled.
    return nullptr;
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Infinity and NaN fail as well as zero and negative numbers.
bool positive(float f) { return std::isfinite(f) && f > 0; }

// Formats a vector for error messages without padding zeros: 2.5 comes from to_string as
// "2.500000" and is cut to "2.5", while 10 is cut to "10." and then loses its point.
std::string text(Vec3 v) {
    auto num = [](float f) {
        std::string s = std::to_string(f);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    };
    return "(" + num(v.x) + ", " + num(v.y) + ", " + num(v.z) + ")";
}

// The scale that draws a unit primitive at extent `size`; empty for shapes a
// marking cannot take.
std::optional<Vec3> shapeScale(tp::Primitive shape, Vec3 size) {
    switch (shape) {
        case tp::Primitive::Box:
        case tp::Primitive::Sphere: return size;
        // The cylinder primitive is two units tall at scale 1, so its height is halved: a size of
        // 3 becomes scale 1.5.
        case tp::Primitive::Cylinder: return Vec3{size.x, size.y / 2, size.z};
        case tp::Primitive::Plane: return Vec3{size.x / kPlaneMeshSize, 1, size.z / kPlaneMeshSize};
        default: return std::nullopt;
    }
}

// Everything that must hold before a row is built, so a bad row builds nothing.
class RowCheck {
public:
    // Keeps references only, so the row and the layer table must outlive the check.
    RowCheck(const LevelRow& row, const tp::LayerTable& layers) : row_(row), layers_(layers) {}

    // Stops at the first broken rule by throwing. The level's name is tested first because the
    // later messages are built from it, and a null name cannot be put into a string.
    void run() {
        if (!row_.name || !*row_.name) fail("a level has no name");
        if (!finite(row_.gravity)) fail(level() + ": gravity is not finite");
        if (row_.solverIterations < 1) fail(level() + ": solver iterations must be at least 1");
        std::set<std::string> names;
        for (const LevelPiece& p : row_.pieces) {
            // Must run before the name goes into the set, since it rejects a null name. Names have
            // to be unique within a level because pieces are later found by name under the level's
            // object.
            piece(p);
            if (!names.insert(p.name).second) fail(where(p) + ": the name is used twice");
        }
        for (const LevelLight& l : row_.lights) {
            if (!l.name || !*l.name) fail(level() + ": a light has no name");
            // Written as not (intensity >= 0) so that NaN, which fails every comparison, is
            // refused too.
            if (!finite(l.rotation) || !(l.intensity >= 0) || !std::isfinite(l.intensity))
                fail(level() + ", light '" + l.name + "': rotation and intensity must be finite, intensity not negative");
        }
        if (!finite(row_.start.position) || !std::isfinite(row_.start.facing)) fail(level() + ": start pose is not finite");
        for (size_t i = 0; i < row_.savePoints.size(); ++i) {
            const SavePointMark& s = row_.savePoints[i];
            if (!finite(s.position) || !positive(s.radius))
                fail(level() + ", save point " + std::to_string(i) + ": needs a finite position and a positive radius");
            // Only the horizontal part counts, because the builder drops y and normalises the
            // rest. A horizontal length below 0.001 would give no usable direction.
            if (!finite(s.facing) || Vec3{s.facing.x, 0, s.facing.z}.sqrLength() < 1e-6f)
                fail(level() + ", save point " + std::to_string(i) + ": facing must be finite and not straight up or down");
            // The strict upper bound keeps the value under the square root in buildObjects above
            // zero, so the drawn disc has a real width.
            if (!std::isfinite(s.padBelow) || s.padBelow < 0 || s.padBelow >= s.radius)
                fail(level() + ", save point " + std::to_string(i) + ": its disc must lie within the sphere (0 <= padBelow < radius)");
        }
        if (row_.stoneTargets.size() > kStoneTargets)
            fail(level() + ": at most " + std::to_string(kStoneTargets) + " stone targets, got " +
                 std::to_string(row_.stoneTargets.size()));
        for (size_t i = 0; i < row_.stoneTargets.size(); ++i) {
            const StoneTarget& t = row_.stoneTargets[i];
            if (!finite(t.position) || !positive(t.size.x) || !positive(t.size.y) || !positive(t.size.z))
                fail(level() + ", stone target " + std::to_string(i) + ": needs a finite position and a positive size " +
                     text(t.size));
        }
        if (const auto& g = row_.goal) {
            if (!finite(g->position) || !positive(g->size.x) || !positive(g->size.y) || !positive(g->size.z) ||
                !positive(g->triggerHeight))
                fail(level() + ", goal pad: needs a finite position and a positive size " + text(g->size) +
                     " and trigger height");
        }
        const CameraHint& c = row_.camera;
        const LevelLook& look = row_.look;
        // The end must lie beyond the start, so the fog range has a width greater than zero.
        if (!std::isfinite(look.fogStart) || !std::isfinite(look.fogEnd) || look.fogStart < 0 ||
            look.fogEnd <= look.fogStart)
            fail(level() + ", look: fog needs 0 <= start < end, finite");
        if (!finite(c.position) || !std::isfinite(c.vertical) || c.vertical < 0 || c.vertical > 1)
            fail(level() + ", camera: position must be finite and vertical within 0..1");
        for (const tp::Orbit& o : c.orbits)
            if (!std::isfinite(o.height) || !positive(o.radius))
                fail(level() + ", camera: every orbit needs a finite height and a positive radius");
    }

private:
    // Marked noreturn because the checks after a failed one rely on it: once the name test has
    // passed, the name is used without another null test.
    [[noreturn]] static void fail(const std::string& message) { throw LevelError(message); }
    std::string level() const { return std::string("level '") + row_.name + "'"; }
    // Accepts a null piece name, so it can be used for a message at any stage.
    std::string where(const LevelPiece& p) const { return level() + ", piece '" + (p.name ? p.name : "") + "'"; }

    void piece(const LevelPiece& p) {
        if (!p.name || !*p.name) fail(level() + ": a piece has no name");
        const char* kind = kindName(p.kind);
        // Has to come before the description below is put together, as that needs the kind's name.
        if (!kind) fail(where(p) + ": unknown piece kind " + std::to_string(int(p.kind)));
        const std::string at = where(p) + " (" + kind + ")";
        if (!finite(p.position) || !finite(p.rotation)) fail(at + ": position and rotation must be finite");
        switch (p.kind) {
            // A plane has no thickness, so its y size is not looked at. A ball uses x alone, and
            // the other kinds need all three.
            case PieceKind::Plane:
                if (!positive(p.size.x) || !positive(p.size.z))
                    fail(at + ": size x and z must be positive and finite, got " + text(p.size));
                break;
            case PieceKind::Ball:
                if (!positive(p.size.x)) fail(at + ": size x (the diameter) must be positive and finite, got " + text(p.size));
                break;
            default:
                if (!positive(p.size.x) || !positive(p.size.y) || !positive(p.size.z))
                    fail(at + ": size must be positive and finite, got " + text(p.size));
        }
        if (!std::isfinite(p.mass) || p.mass < 0) fail(at + ": mass must be zero (static) or positive");
        // The mass is what decides whether buildPiece adds a body, so this rule keeps planes,
        // ramps, steps, markings and lines static.
        if (p.mass > 0 && p.kind != PieceKind::Box && p.kind != PieceKind::Ball)
            fail(at + ": only boxes and balls may have a mass; a " + kind + " is static");
        if (!std::isfinite(p.angularDrag) || p.angularDrag < 0) fail(at + ": angular drag must not be negative");
        if (!std::isfinite(p.material.friction) || p.material.friction < 0 || !std::isfinite(p.material.bounciness) ||
            p.material.bounciness < 0 || p.material.bounciness > 1)
            fail(at + ": friction must not be negative and bounciness within 0..1");
        if (!std::isfinite(p.tile) || p.tile < 0) fail(at + ": tile width must not be negative");
        if (p.tile > 0 && p.kind != PieceKind::Plane) fail(at + ": only a plane has checker tiles");
        // The size passed here does not matter; the call only asks whether the shape has a scale.
        // buildPiece dereferences the same result without a test.
        if (p.kind == PieceKind::Marking && !shapeScale(p.shape, Vec3::one()))
            fail(at + ": a marking is drawn as a box, sphere, cylinder or plane");
        if (!p.label) fail(at + ": label is missing (use \"\" for none)");
        // A negative index means the table does not know the layer. The builder uses the index
        // straight away, so it must be valid by then.
        if (!p.layer || layers_.find(p.layer) < 0)
            fail(at + ": unknown layer '" + (p.layer ? p.layer : "") + "' (layers: " + layers_.names() + ")");
        if (!p.tag) fail(at + ": tag is missing (use \"\" for none)");
        mover(p, at);
    }

    void mover(const LevelPiece& p, const std::string& at) {
        const PieceMover& m = p.mover;
        if (m.kind == MoverKind::None) return;
        if (m.kind != MoverKind::Push && m.kind != MoverKind::Slide && m.kind != MoverKind::Turn)
            fail(at + ": unknown mover kind " + std::to_string(int(m.kind)));
        if (p.kind != PieceKind::Box) fail(at + ": only a box may move");
        // A zero direction passes here; only a pushed mover, whose direction becomes a joint axis,
        // is refused one further down.
        if (!finite(m.direction) || !(m.stoptime >= 0) || !std::isfinite(m.stoptime))
            fail(at + ": mover direction must be finite and stoptime not negative");
        if (m.kind == MoverKind::Push) {
            if (p.mass <= 0) fail(at + ": a pushed mover needs a mass");
            if (!positive(m.speed) || !positive(m.distance) || m.direction.sqrLength() < 1e-8f)
                fail(at + ": a pushed mover needs a positive speed and distance and a direction, got " +
                     text(m.direction));
            // Leaves before the sweep time is tested, since a pushed mover is described by speed
            // and distance instead.
            return;
        }
        if (!positive(m.time)) fail(at + ": a mover needs a positive sweep time");
        // addMover gives a sliding piece its own kinematic body. A mass would already have made
        // buildPiece add one.
        if (m.kind == MoverKind::Slide && p.mass != 0) fail(at + ": a sliding mover is kinematic and takes no mass");
        if (m.kind == MoverKind::Turn && p.mass <= 0) fail(at + ": a turning mover needs a mass");
    }

    const LevelRow& row_;
    const tp::LayerTable& layers_;
};

// A zero rotation gives the exact identity, with no rounding from the angle functions.
tp::Quat rotationOf(Vec3 euler) {
    return euler == Vec3::zero() ? tp::Quat::identity() : tp::Quat::euler(euler);
}

// The row's surface where it differs from the collider's own (an unchanged
// collider keeps its contact pairs as they are).
void applyMaterial(tp::Collider& c, const PhysicsMaterial& m) {
    if (c.friction() != m.friction) c.setFriction(m.friction);
    if (c.bounciness() != m.bounciness) c.setBounciness(m.bounciness);
}

// The mesh sits on a child object, so its scale stretches the drawing alone and leaves the
// collider and body on the parent at scale 1.
tp::MeshRenderer* addLook(tp::GameObject& parent, tp::Primitive shape, Vec3 scale, const LevelPiece& p) {
    tp::GameObject* look = parent.world().createObject("Look", &parent);
    look->transform().setLocalScale(scale);
    tp::Material m{.name = "piece", .color = p.color};
    if (p.tile > 0) {  // checker tiles drawn by the shader, in the plane's own draw
        m.pattern = tp::MaterialPattern::Checker;
        m.patternColor = p.tileColor;
        // The pattern scale is tiles per unit: tiles 2 units wide give 0.5. The test for a tile
        // above zero also keeps this from dividing by zero.
        m.patternScale = 1 / p.tile;
    }
    auto* r = look->addComponent<tp::MeshRenderer>(shape, m);
    r->castShadows = p.castShadows;
    return r;
}

void addMover(tp::GameObject& obj, const LevelPiece& p);

// Returns the piece's renderer.
tp::MeshRenderer* buildPiece(tp::World& world, const LevelPiece& p, int layer, tp::GameObject* parent) {
    tp::GameObject* obj = world.createObject(p.name, parent);
    if (*p.tag) obj->setTag(p.tag);
    obj->setLayer(layer);
    obj->transform().setPositionAndRotation(p.position, rotationOf(p.rotation));
    // The body is added before the collider and the mover; addMover fetches it and uses it without
    // a null test for pushed and turning pieces.
    if (p.mass > 0) {
        auto* body = obj->addComponent<tp::RigidBody>();
        body->setMass(p.mass);
        body->setAngularDrag(p.angularDrag);
    }
    // Stays null for a line, whose look is made but not returned. That keeps lines out of the
    // ambient occlusion bake.
    tp::MeshRenderer* look = nullptr;
    switch (p.kind) {
        case PieceKind::Plane: {
            applyMaterial(*obj->addComponent<tp::PlaneCollider>(), p.material);
            look = addLook(*obj, tp::Primitive::Plane, Vec3{p.size.x / kPlaneMeshSize, 1, p.size.z / kPlaneMeshSize}, p);
            break;
        }
        case PieceKind::Ball: {
            auto* sphere = obj->addComponent<tp::SphereCollider>();
            sphere->setRadius(p.size.x / 2);
            applyMaterial(*sphere, p.material);
            look = addLook(*obj, tp::Primitive::Sphere, Vec3::one() * p.size.x, p);
            break;
        }
        // Markings and lines get a look and no collider, so nothing can stand on them or bump into
        // them.
        case PieceKind::Marking: look = addLook(*obj, p.shape, *shapeScale(p.shape, p.size), p); break;
        case PieceKind::Line: addLook(*obj, tp::Primitive::Box, p.size, p); break;
        case PieceKind::Box:
        case PieceKind::Ramp:
        case PieceKind::Step: {
            auto* box = obj->addComponent<tp::BoxCollider>();
            box->setSize(p.size);
            applyMaterial(*box, p.material);
            look = addLook(*obj, tp::Primitive::Box, p.size, p);
            break;
        }
    }
    if (p.stone) {
        auto* knock = obj->addComponent<StoneBallA>();
        knock->isbottom = true;
        knock->clip = stoneKnockClip();
    }
    // Comes last because the mover reads the finished rotation and body.
    addMover(*obj, p);
    return look;
}

// A joint to the world at the body's centre that the mover drives.
tp::ConfigurableJoint* worldJoint(tp::GameObject& obj) {
    auto* j = obj.addComponent<tp::ConfigurableJoint>();
    // All turning is locked to begin with, which suits the pushed mover; the turning mover frees
    // it again.
    j->angularXMotion = j->angularYMotion = j->angularZMotion = tp::JointMotion::Locked;
    return j;
}

void addMover(tp::GameObject& obj, const LevelPiece& p) {
    const PieceMover& m = p.mover;
    auto* body = obj.getComponent<tp::RigidBody>();
    switch (m.kind) {
        case MoverKind::None: return;
        case MoverKind::Push: {
            // Free along the way only, so a chair landing on it neither tips
            // nor shoves it aside; the velocity drive holds its speed.
            body->setUseGravity(false);
            tp::ConfigurableJoint* j = worldJoint(obj);
            // The row gives the direction in world space, while the joint wants its axis in the
            // body's own space, so the piece's rotation is undone first.
            const Vec3 axis = obj.transform().rotation().inverse() * m.direction.normalized();
            j->setAxis(axis);
            // The second axis must not be parallel to the first. A level axis such as (1, 0, 0)
            // takes up, while a lift's (0, 1, 0) reaches the 0.9 limit and takes x.
            j->setSecondaryAxis(std::abs(axis.y) < 0.9f ? Vec3::up() : Vec3{1, 0, 0});
            j->xMotion = tp::JointMotion::Free;
            // Scaled by mass so that heavy and light movers answer alike: a mass of 4 gives a
            // damper of 200.
            j->xDrive.positionDamper = 50 * p.mass;
            auto* mo = obj.addComponent<MovingObject>();
            mo->speed = m.speed;
            mo->maxdis = m.distance;
            mo->stoptime = m.stoptime;
            // Passed on as the row has it, in world space and not normalised, unlike the joint
            // axis above.
            mo->forwardDir = m.direction;
            mo->joint = j;
            return;
        }
        case MoverKind::Slide: {
            // A kinematic body is moved by its script and not by forces, so a chair's weight
            // cannot push it off its path. No body exists yet, because a sliding piece has no
            // mass.
            obj.addComponent<tp::RigidBody>()->setKinematic(true);
            auto* mo = obj.addComponent<movingobject2>();
            mo->startpos = p.position;
            mo->target = m.direction;
            mo->time = m.time;
            mo->stoptime = m.stoptime;
            return;
        }
        case MoverKind::Turn: {
            // Turns and lifts on stiff drives; weightless so the lift spring
            // holds its height without sagging.
            body->setUseGravity(false);
            tp::ConfigurableJoint* j = worldJoint(obj);
            // Undoes the locks set by worldJoint and also frees the y axis, so the piece can turn
            // and lift under its drives.
            j->angularXMotion = j->angularYMotion = j->angularZMotion = tp::JointMotion::Free;
            j->yMotion = tp::JointMotion::Free;
            j->angularXDrive = j->angularYZDrive = tp::JointDrive{.positionSpring = 2000 * p.mass,
                                                                  .positionDamper = 200 * p.mass};
            // Spring and damper both grow with the mass: a mass of 5 gives 2000 and 200. The lift
            // therefore answers a given height error with the same acceleration whatever the mass.
            j->yDrive = tp::JointDrive{.positionSpring = 400 * p.mass, .positionDamper = 40 * p.mass};
            auto* ro = obj.addComponent<rotateobject>();
            ro->target = m.direction;
            ro->time = m.time;
            ro->stoptime = m.stoptime;
            ro->controlobject = j;
            return;
        }
    }
}

constexpr float kPadThickness = 0.01f;
constexpr float kPadLift = 0.006f;  // just above the ground, clear of its shading

// The drawn mark of a save point or stone target: unlit and lit looks for
// SavePoints, starting unlit. Drawn only, so the feet stand on the ground.
tp::MeshRenderer* padLook(tp::World& world, tp::GameObject& parent, Vec3 at, tp::Primitive shape, Vec3 size,
                          tp::Color off, tp::Color on, SavePoints& sp) {
    tp::GameObject* look = world.createObject("Look", &parent);
    look->transform().setLocalPosition(at);
    // The cylinder's height is halved for the same reason as in shapeScale; a box takes its size
    // unchanged.
    look->transform().setLocalScale(shape == tp::Primitive::Cylinder ? Vec3{size.x, size.y / 2, size.z} : size);
    // Both material lists are filled here, and the renderer below starts with the first unlit one.
    // The caller still has to store the returned renderer in the component's mesh field.
    sp.materialsOFF = {tp::Material{.name = "pad", .color = off, .roughness = 0.8f}};
    sp.materialsON = {tp::Material{.name = "pad lit", .color = on, .unlit = true}};
    auto* r = look->addComponent<tp::MeshRenderer>(shape, sp.materialsOFF.front());
    r->castShadows = false;
    return r;
}

// Used for a level built on its own; the rig gets its orbits and height but no target. The loop
// relies on the rig having at least as many orbits as the hint.
void buildCamera(tp::World& world, const CameraHint& hint) {
    tp::GameObject* cam = world.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition(hint.position);
    cam->addComponent<tp::Camera>();
    auto* rig = cam->addComponent<tp::OrbitCameraRig>();
    for (size_t i = 0; i < hint.orbits.size(); ++i) rig->orbits[i] = hint.orbits[i];
    rig->yAxis.value = hint.vertical;
}

}  // namespace

// Throws LevelError with a message naming the level and the part at fault; returns quietly when
// the row is good.
void checkLevel(const LevelRow& row, const tp::LayerTable& layers) { RowCheck(row, layers).run(); }

namespace {
// The row's own objects under `parent` (null: at the root); the row is checked.
void buildObjects(tp::World& world, const LevelRow& row, tp::GameObject* parent) {
    // The physics setup is asked for again just to reach its layer table, from which each piece's
    // layer name becomes an index.
    const tp::LayerTable& layers = PhysicsLayers::install(world).layers();
    // Static pieces get their ambient occlusion baked (moving ones darken
    // their surroundings as they go). Markings are scenery and paint: a
    // meadow to the horizon would be cut into tens of thousands of baked
    // vertices for shade nobody stands in.
    std::vector<tp::MeshRenderer*> statics;
    // The renderer is kept for baking only if the piece has one, has no mass, is no marking and
    // has no mover. The mover test matters for sliding pieces, which have no mass and yet move.
    for (const LevelPiece& p : row.pieces)
        if (tp::MeshRenderer* look = buildPiece(world, p, layers.find(p.layer), parent);
            look && p.mass == 0 && p.kind != PieceKind::Marking && p.mover.kind == MoverKind::None)
            statics.push_back(look);
    for (size_t i = 0; i < row.savePoints.size(); ++i) {
        const SavePointMark& mark = row.savePoints[i];
        tp::GameObject* obj = world.createObject("SavePoint" + std::to_string(i), parent);
        obj->setLayer(PhysicsLayers::SavePoint);
        obj->transform().setPosition(mark.position);
        auto* sphere = obj->addComponent<tp::SphereCollider>();
        sphere->setRadius(mark.radius);
        sphere->setTrigger(true);
        auto* sp = obj->addComponent<SavePoints>();
        // The check has made sure that the horizontal part is not zero, so it can be normalised.
        sp->facing = Vec3{mark.facing.x, 0, mark.facing.z}.normalized();
        sp->checkid = -1;  // not a stone target: level 2's stone rule leaves its look alone
        // The disc on the ground where the sphere meets it.
        const float r = std::sqrt(mark.radius * mark.radius - mark.padBelow * mark.padBelow);
        sp->mesh = padLook(world, *obj, Vec3{0, -mark.padBelow + kPadLift, 0}, tp::Primitive::Cylinder,
                           Vec3{2 * r, kPadThickness, 2 * r}, mark.color, mark.litColor, *sp);
    }
    for (size_t i = 0; i < row.stoneTargets.size(); ++i) {
        const StoneTarget& t = row.stoneTargets[i];
        tp::GameObject* obj = world.createObject("StoneTarget" + std::to_string(i), parent);
        obj->setLayer(PhysicsLayers::SavePoint);
        obj->transform().setPosition(t.position);
        auto* box = obj->addComponent<tp::BoxCollider>();
        box->setSize(t.size);
        box->setTrigger(true);
        auto* sp = obj->addComponent<SavePoints>();
        // The index in the row is the target's number, so 0 to 3 at most. Reordering the row's
        // targets renumbers them.
        sp->checkid = int(i);
        sp->isstartorend = true;  // the chair never saves here
        // The target's position is the middle of its box, so half the height is taken off to lay
        // the mark at the bottom.
        sp->mesh = padLook(world, *obj, Vec3{0, -t.size.y / 2 + kPadLift, 0}, tp::Primitive::Box,
                           Vec3{t.size.x, kPadThickness, t.size.z}, t.color, t.litColor, *sp);
    }
    if (const auto& g = row.goal) {
        tp::GameObject* goal = world.createObject("Goal", parent);
        goal->setTag("Goal");
        goal->setLayer(PhysicsLayers::SavePoint);
        goal->transform().setPosition(g->position);
        auto* finish = goal->addComponent<SavePoints>();
        finish->isgoal = finish->isstartorend = true;
        auto* trigger = goal->addComponent<tp::BoxCollider>();
        trigger->setSize(Vec3{g->size.x, g->triggerHeight, g->size.z});
        // Raises the trigger by half its height so that it starts at the goal's position. With a
        // trigger height of 2 and a pad 0.2 thick, the trigger spans 0 to 2 and the pad -0.2 to 0,
        // which makes the goal's position the pad's top face.
        trigger->setCenter(Vec3{0, g->triggerHeight / 2, 0});
        trigger->setTrigger(true);
        tp::GameObject* pad = world.createObject("Pad", goal);
        pad->transform().setLocalPosition(Vec3{0, -g->size.y / 2, 0});
        pad->transform().setLocalScale(g->size);
        // The pad itself is drawn only and gets no collider here. It never moves, so it joins the
        // bake.
        statics.push_back(pad->addComponent<tp::MeshRenderer>(tp::Primitive::Box, g->color));
    }
    // Runs once everything static is in its final place, so the pieces can shade one another.
    tp::bakeAmbientOcclusion(statics);
}
}  // namespace

// Touches only what hangs under the parent, so it can be called for several rows in one world.
// World-wide settings stay with the caller.
void buildLevelObjects(tp::World& world, const LevelRow& row, tp::GameObject& parent) {
    checkLevel(row, PhysicsLayers::install(world).layers());
    buildObjects(world, row, &parent);
}

// These settings belong to the whole world, so the row applied last wins. No object is made, which
// lets it be called again whenever another level is shown.
void applyLevelLook(tp::World& world, const LevelRow& row) {
    tp::RenderSettings& look = tp::RenderSettings::of(world);
    look.skyColor = row.look.sky;
    look.horizonColor = row.look.horizon;
    look.ambientSky = row.look.ambientSky;
    look.ambientGround = row.look.ambientGround;
    look.fogStart = row.look.fogStart;
    look.fogEnd = row.look.fogEnd;
}

// The check comes before gravity is set, so a bad row throws with the world's physics values and
// look unchanged.
void buildLevel(tp::World& world, const LevelRow& row) {
    tp::PhysicsWorld& pw = PhysicsLayers::install(world);
    checkLevel(row, pw.layers());
    // The scene states its physics settings rather than trusting defaults.
    pw.setGravity(row.gravity);
    pw.setSolverIterations(row.solverIterations);
    buildObjects(world, row, nullptr);
    applyLevelLook(world, row);
    for (const LevelLight& l : row.lights) {
        tp::GameObject* obj = world.createObject(l.name);
        // Lights are placed at the root and given a rotation only; the row holds no position for
        // them.
        obj->transform().setRotation(rotationOf(l.rotation));
        auto* light = obj->addComponent<tp::Light>();
        light->color = l.color;
        light->intensity = l.intensity;
        light->shadows = l.shadows;
    }
    buildCamera(world, row.camera);
}

}  // namespace tetrapod
