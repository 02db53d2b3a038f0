// The debug view (collider outlines, joint frames) and the console commands.
#include <cstdio>
#include <map>
#include <memory>

#include "engine/console/console.h"
#include "engine/console/console_args.h"
#include "engine/core/debug_draw.h"
#include "engine/core/game_object.h"
#include "engine/physics/internal.h"

namespace tp {

using namespace physics_detail;

namespace {

// Draws the physics state as debug lines and registers the console commands that toggle the
// drawing, print counts, and save or restore named snapshots. drawDebug walks the bodies,
// colliders and joints and passes each shape to outline, which chooses its lines by Bullet shape
// type and calls itself for the children of a compound. The command handlers find the physics
// through the world each time they run; they return a text when they fail and an empty string once
// they have replied to the console.
constexpr uint32_t kDynamicColour = 0x40ff40ffu;
constexpr uint32_t kKinematicColour = 0x4080ffffu;
constexpr uint32_t kStaticColour = 0xc0c0c0ffu;
constexpr uint32_t kTriggerColour = 0xffd040ffu;

// The axes are component indices (0 is x, 1 is y, 2 is z) in the shape's local space. The offset
// is local too, as t is applied after it.
void circle(const btTransform& t, int axisA, int axisB, float r, uint32_t rgba, btVector3 offset = {0, 0, 0}) {
    const int n = 16;
    btVector3 prev(0, 0, 0);
    // Runs to n inclusive: 17 points make 16 segments. The first point only fills prev, and the
    // last falls on the first to close the circle.
    for (int i = 0; i <= n; ++i) {
        float a = 2 * kPi * float(i) / n;
        btVector3 p = offset;
        p[axisA] += r * std::cos(a);
        p[axisB] += r * std::sin(a);
        btVector3 w = t * p;
        if (i > 0) DebugDraw::line(tp3(prev), tp3(w), rgba);
        prev = w;
    }
}

// The shape type decides each downcast below, so a case must match its class exactly. Types
// without a case draw nothing.
void outline(const btCollisionShape* s, const btTransform& t, uint32_t rgba) {
    switch (s->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            // Bullet keeps a box's inner extents reduced by the collision margin; this call adds
            // it back to get the full size.
            btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            btVector3 c[8];
            // The bits of i pick the signs: corner 5, binary 101, is +x, -y, +z.
            for (int i = 0; i < 8; ++i)
                c[i] = t * btVector3(i & 1 ? h.x() : -h.x(), i & 2 ? h.y() : -h.y(), i & 4 ? h.z() : -h.z());
            // Corners that differ in one bit share an edge. Going only from a clear bit to a set
            // one draws each of the 12 edges once; corner 0 connects to 1, 2 and 4.
            for (int i = 0; i < 8; ++i)
                for (int bit : {1, 2, 4})
                    if (!(i & bit)) DebugDraw::line(tp3(c[i]), tp3(c[i | bit]), rgba);
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            float r = static_cast<const btSphereShape*>(s)->getRadius();
            circle(t, 0, 1, r, rgba);
            circle(t, 1, 2, r, rgba);
            circle(t, 0, 2, r, rgba);
            break;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(s);
            // The half height reaches to the centre of a cap and leaves out the radius: with
            // radius 0.5 and half height 0.5 the capsule is 2 tall. The drawing takes local y as
            // its long axis.
            float r = c->getRadius(), hh = c->getHalfHeight();
            circle(t, 0, 2, r, rgba, {0, hh, 0});
            circle(t, 0, 2, r, rgba, {0, -hh, 0});
            // Whole circles stand in for the caps, so their inner halves show inside the cylinder.
            circle(t, 0, 1, r, rgba, {0, hh, 0});
            circle(t, 0, 1, r, rgba, {0, -hh, 0});
            for (btVector3 d : {btVector3(r, 0, 0), btVector3(-r, 0, 0), btVector3(0, 0, r), btVector3(0, 0, -r)})
                DebugDraw::line(tp3(t * (d + btVector3(0, hh, 0))), tp3(t * (d - btVector3(0, hh, 0))), rgba);
            break;
        }
        case STATIC_PLANE_PROXYTYPE: {
            // A plane has no edges to draw, so a 10 by 10 grid in the local y = 0 plane, centred
            // on the transform's origin, represents it.
            for (int i = -5; i <= 5; ++i) {
                DebugDraw::line(tp3(t * btVector3(float(i), 0, -5)), tp3(t * btVector3(float(i), 0, 5)), rgba);
                DebugDraw::line(tp3(t * btVector3(-5, 0, float(i))), tp3(t * btVector3(5, 0, float(i))), rgba);
            }
            break;
        }
        case COMPOUND_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCompoundShape*>(s);
            // A child's transform is relative to the compound, so the parent's goes on the left.
            // Nested compounds work through the same recursion.
            for (int i = 0; i < c->getNumChildShapes(); ++i)
                outline(c->getChildShape(i), t * c->getChildTransform(i), rgba);
            break;
        }
        case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
            struct Edges : btTriangleCallback {
                btTransform t;
                uint32_t rgba;
                // Caps the drawing at 20000 triangles, or 60000 lines, for each mesh and call.
                // Triangles past the cap are still visited but not drawn.
                int budget = 20000;
                void processTriangle(btVector3* v, int, int) override {
                    if (budget-- <= 0) return;
                    for (int k = 0; k < 3; ++k) DebugDraw::line(tp3(t * v[k]), tp3(t * v[(k + 1) % 3]), rgba);
                }
            } edges;
            edges.t = t;
            edges.rgba = rgba;
            auto* m = static_cast<const btBvhTriangleMeshShape*>(s);
            // The query box is in the mesh's local space and large enough to take in a whole scene
            // mesh; the vertices come back in that space too, hence t in the callback.
            btVector3 big(1e9f, 1e9f, 1e9f);
            m->processAllTriangles(&edges, -big, big);
            break;
        }
        default:
            break;
    }
}

}  // namespace

void PhysicsWorld::drawDebug() const {
    for (auto& b : impl_->bodies) {
        // A record can exist before its Bullet body does, or while the body is out of the world.
        if (!b->body || !b->inWorld) continue;
        outline(b->body->getCollisionShape(), b->body->getCenterOfMassTransform(),
                b->rb->isKinematic() ? kKinematicColour : kDynamicColour);
    }
    // Only colliders with a collision object of their own are drawn here; one that is part of a
    // body's compound appears with the body above.
    for (auto& c : impl_->colliders) {
        if (!c->object || !c->inWorld) continue;
        outline(c->object->getCollisionShape(), c->object->getWorldTransform(),
                c->collider->isTrigger() ? kTriggerColour : kStaticColour);
    }
    for (auto& j : impl_->joints) {
        if (!j->constraint) continue;
        JointState st = jointState(*j);
        const float len = 0.1f;
        const uint32_t colours[3] = {0xff3030ffu, 0x30ff30ffu, 0x3030ffffu};
        // The lines from pA follow the columns of FA, each 0.1 long. The line after them joins pA
        // to pB and vanishes when the two coincide.
        for (int i = 0; i < 3; ++i) DebugDraw::line(tp3(st.pA), tp3(st.pA + st.FA.getColumn(i) * len), colours[i]);
        DebugDraw::line(tp3(st.pA), tp3(st.pB), 0xff40ffffu);
    }
}

// The handlers capture world and console by reference, so both must outlive the registered
// commands.
PhysicsWorld& installPhysics(World& world, Console& console) {
    PhysicsWorld& pw = installPhysics(world);
    console.registerCommand("physics-debug", "physics-debug on|off", "draws collider outlines and joint frames",
                            [&world, &console](const Console::Args& a) {
                                // Looked up on each run instead of capturing pw, so the command
                                // can answer with an error once the world has no physics.
                                auto* p = PhysicsWorld::of(world);
                                if (!p) return std::string("no physics in this world");
                                if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) return std::string("usage");
                                p->setDebugDraw(a[0] == "on");
                                console.reply(std::string("physics debug ") + a[0]);
                                return std::string();
                            });
    console.registerCommand("physics-info", "physics-info", "bodies, colliders, joints and the last step's time",
                            [&world, &console](const Console::Args& a) {
                                auto* p = PhysicsWorld::of(world);
                                if (!p) return std::string("no physics in this world");
                                if (auto e = expectNoArguments("physics-info", a); !e.empty()) return e;
                                char buf[200];
                                // The output is cut to fit the buffer if it grows too long, and
                                // stays terminated.
                                std::snprintf(buf, sizeof buf,
                                              "bodies %zu colliders %zu joints %zu steps %llu substeps %d last step %.1f us",
                                              p->bodyCount(), p->colliderCount(), p->jointCount(),
                                              static_cast<unsigned long long>(p->stepCount()), p->substeps(),
                                              p->lastStepMicros());
                                console.reply(buf);
                                return std::string();
                            });
    // Named snapshots of this world, for rewinding from scripts and bots.
    auto snapshots = std::make_shared<std::map<std::string, PhysicsState>>();
    // The save and restore handlers each hold a copy of the shared pointer, so they use one map
    // that lives as long as either of them. Saving under a used name replaces the older snapshot.
    console.registerCommand("physics-save", "physics-save NAME", "keeps a snapshot of every body and joint under a name",
                            [&world, &console, snapshots](const Console::Args& a) {
                                auto* p = PhysicsWorld::of(world);
                                if (!p) return std::string("no physics in this world");
                                if (a.size() != 1) return std::string("usage");
                                (*snapshots)[a[0]] = p->saveState();
                                console.reply("saved " + a[0]);
                                return std::string();
                            });
    console.registerCommand("physics-restore", "physics-restore NAME", "puts the bodies and joints back as saved",
                            [&world, &console, snapshots](const Console::Args& a) {
                                auto* p = PhysicsWorld::of(world);
                                if (!p) return std::string("no physics in this world");
                                if (a.size() != 1) return std::string("usage");
                                // Searched with find because operator[] would create an empty
                                // snapshot for an unknown name.
                                auto it = snapshots->find(a[0]);
                                if (it == snapshots->end()) return "no snapshot named '" + a[0] + "'";
                                std::string error;
                                // The entry stays in the map, so the same name can be restored
                                // repeatedly.
                                if (!p->restoreState(it->second, error)) return error;
                                console.reply("restored " + a[0]);
                                return std::string();
                            });
    return pw;
}

}  // namespace tp
