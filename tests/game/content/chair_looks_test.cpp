// The chairs' looks: drawn where the rig's parts are and sized from the rig,
// shared between chairs of a type, cheap to draw, and on screen for real.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "game/content/PhysicsLayers.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/content/chairs/ChairRigs.h"
#include "game/content/sandbox/Sandbox.h"
#include "game/game_setup.h"

namespace {
using tp::Vec3;

struct Box {
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    void add(Vec3 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    Vec3 size() const { return hi - lo; }
};

// World bounds of everything drawn under `obj`.
Box drawnBounds(const tp::GameObject& obj) {
    Box b;
    for (auto* r : obj.getComponentsInChildren<tp::MeshRenderer>())
        for (Vec3 p : r->mesh()->positions) b.add(r->transform().transformPoint(p));
    return b;
}

struct Scene {
    tp::World world;
    Scene() { tetrapod::PhysicsLayers::install(world); }
};

tp::GameObject* build(tp::World& world, const tetrapod::ChairRig& rig, Vec3 at) {
    return world.instantiate(
        [&](tp::GameObject& root) {
            root.transform().setLocalPosition(at);
            tetrapod::buildChair(root, rig);
        },
        rig.look);
}
}  // namespace

TEST(ChairLooks, EveryTypeIsDrawnOverItsRig) {
    Scene s;
    for (int type = 0; type < tetrapod::kChairTypeCount; ++type) {
        SCOPED_TRACE("chair type " + std::to_string(type));
        const tetrapod::ChairRig& rig = tetrapod::chairRig(type);
        tp::GameObject* chair = tetrapod::spawnChair(s.world, type, {float(type) * 3, 0, 0});
        std::set<const tp::Mesh*> meshes;
        for (auto* r : chair->getComponentsInChildren<tp::MeshRenderer>()) {
            std::string why;
            EXPECT_TRUE(r->mesh()->valid(&why)) << r->gameObject().path() << ": " << why;
            EXPECT_EQ(r->primitive(), tp::Primitive::Custom) << r->gameObject().path();
            meshes.insert(r->mesh().get());
        }
        // Each mesh is one scene and one shadow draw: a scene of a few chairs stays under 30 draws.
        EXPECT_LE(meshes.size(), 6u);

        // Every body of the rig carries its look.
        tp::GameObject* seat = tetrapod::chairSeat(*chair);
        EXPECT_FALSE(seat->getComponentsInChildren<tp::MeshRenderer>().empty());
        for (int k = 0; k < 4; ++k)
            for (const char* seg : {"Upper", "Lower"}) {
                tp::GameObject* part = chair->find("Rig/Leg" + std::to_string(k) + seg);
                ASSERT_NE(part, nullptr);
                EXPECT_FALSE(part->getComponentsInChildren<tp::MeshRenderer>().empty()) << part->name();
            }

        // The drawn chair stands on the ground, covers the seat and reaches the backrest's height.
        Box drawn = drawnBounds(*chair);
        EXPECT_NEAR(drawn.lo.y, 0.0f, 0.01f) << "the feet touch the ground";
        const float seatTop = seat->transform().position().y + rig.seatSize.y / 2;
        EXPECT_GE(drawn.hi.y, seatTop + rig.backrestHeight - 0.03f);
        // As wide as the seat, or as the legs where they stand out beyond it.
        const float legSpan = rig.seatSize.x - 2 * rig.hipInsetX + 2 * rig.legRadius;
        EXPECT_NEAR(drawn.size().x, std::max(rig.seatSize.x, legSpan), rig.seatSize.x * 0.2f + 0.02f);
        EXPECT_GE(drawn.size().z, rig.seatSize.z * 0.9f);
        Box seatLook = drawnBounds(*seat->find("CoverLook"));
        EXPECT_GE(seatLook.hi.y, seatTop - 0.01f) << "something to sit on at the seat's top";
    }
}

TEST(ChairLooks, ChairsOfATypeShareMeshesAndTypesDiffer) {
    Scene s;
    auto meshesOf = [](const tp::GameObject& chair) {
        std::set<const tp::Mesh*> m;
        for (auto* r : chair.getComponentsInChildren<tp::MeshRenderer>()) m.insert(r->mesh().get());
        return m;
    };
    auto a = meshesOf(*tetrapod::spawnChair(s.world, 0, {0, 0, 0}));
    auto b = meshesOf(*tetrapod::spawnChair(s.world, 0, {3, 0, 0}));
    auto c = meshesOf(*tetrapod::spawnChair(s.world, 2, {6, 0, 0}));
    EXPECT_EQ(a, b) << "a second chair of a type adds instances, not meshes";
    for (const tp::Mesh* m : c) EXPECT_FALSE(a.count(m)) << "chair types 0 and 2 look alike";
}

TEST(ChairLooks, LooksFollowTheRigSizes) {
    Scene s;
    tetrapod::ChairRig tall = tetrapod::chairRig(0);
    tall.upperLength += 0.1f;
    tall.lowerLength += 0.1f;
    tall.seatSize.x += 0.2f;
    tall.backrestHeight += 0.1f;
    Box plain = drawnBounds(*build(s.world, tetrapod::chairRig(0), {0, 0, 0}));
    Box grown = drawnBounds(*build(s.world, tall, {0, 0, 0}));
    EXPECT_NEAR(grown.size().y - plain.size().y, 0.3f, 0.01f) << "longer legs and a taller back";
    EXPECT_NEAR(grown.size().x - plain.size().x, 0.2f, 0.01f) << "a wider seat";
    EXPECT_NEAR(grown.lo.y, 0.0f, 0.01f);
}

// Under Xvfb (or any display): the Sandbox with a chair, drawn through OpenGL.
TEST(ChairLooks, AChairIsOnScreenWithinTheDrawBudget) {
    tp::RuntimeOptions o;
    o.quietLog = true;
    tp::Runtime rt(o);
    auto* rs = rt.world().system<tp::RenderSystem>();
    if (!rs || !rs->hasDisplay()) GTEST_SKIP() << "no OpenGL display available";
    tetrapod::registerGame(rt);
    tp::Console& con = rt.console();
    ASSERT_TRUE(con.execute("load Sandbox"));
    ASSERT_TRUE(con.execute("chair 7"));  // the chair of the most parts
    ASSERT_TRUE(con.execute("frames 20"));
    EXPECT_LE(rs->stats().drawCalls, 30);

    tp::GameObject* chair = rt.world().findRoot(tetrapod::Sandbox::kChairName);
    ASSERT_NE(chair, nullptr);
    int w = 0, h = 0;
    std::vector<uint8_t> with, without;
    std::string err;
    ASSERT_TRUE(rs->readFrame(w, h, with, &err)) << err;
    chair->setActive(false);
    ASSERT_TRUE(con.execute("frames 1"));
    ASSERT_TRUE(rs->readFrame(w, h, without, &err)) << err;
    ASSERT_EQ(with.size(), without.size());

    // The chair covers a good patch of the picture around its seat.
    Vec3 at = tp::Camera::main(rt.world())->worldToScreenPoint(tetrapod::chairSeat(*chair)->transform().position(), w, h);
    int changed = 0;
    for (int y = std::max(0, int(at.y) - 150); y < std::min(h, int(at.y) + 150); ++y)
        for (int x = std::max(0, int(at.x) - 150); x < std::min(w, int(at.x) + 150); ++x) {
            const uint8_t* p = &with[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const uint8_t* q = &without[(size_t(y) * size_t(w) + size_t(x)) * 4];
            int diff = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            if (diff > 30) ++changed;
        }
    EXPECT_GT(changed, 2000) << "the chair is drawn";
}
