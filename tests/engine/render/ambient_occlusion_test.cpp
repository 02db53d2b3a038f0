// Baked occlusion on real scene objects: a block standing on a plane darkens
// the ground around its foot.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/ambient_occlusion.h"
#include "engine/render/mesh_renderer.h"

using namespace tp;

namespace {

struct Yard {
    World world;
    MeshRenderer* ground = nullptr;
    MeshRenderer* block = nullptr;
    Yard() {
        GameObject* g = world.createObject("Ground");
        g->transform().setLocalScale({2, 1, 2});  // 20 m
        ground = g->addComponent<MeshRenderer>(Primitive::Plane);
        GameObject* b = world.createObject("Block");
        b->transform().setPosition({3, 0.5f, 0});
        b->transform().setLocalScale({1, 1, 1});
        block = b->addComponent<MeshRenderer>(Primitive::Box);
    }
};

// Occlusion at the mesh vertex nearest a world point (and facing `normal`).
float occlusionNear(const MeshRenderer& r, Vec3 world, Vec3 normal) {
    const Mesh& m = *r.mesh();
    float best = 1e9f, value = -1;
    for (size_t i = 0; i < m.positions.size(); ++i) {
        if ((r.transform().rotation() * m.normals[i]).normalized().dot(normal) < 0.9f) continue;
        float d = distance(r.transform().transformPoint(m.positions[i]), world);
        if (d < best) {
            best = d;
            value = m.occlusion[i];
        }
    }
    return value;
}

}  // namespace

TEST(AmbientOcclusion, GroundAndBlockDarkenWhereTheyMeet) {
    Yard y;
    bakeAmbientOcclusion({y.ground, y.block});
    std::string why;
    ASSERT_TRUE(y.ground->mesh()->valid(&why)) << why;
    ASSERT_EQ(y.ground->mesh()->occlusion.size(), y.ground->mesh()->positions.size());
    EXPECT_EQ(y.ground->primitive(), Primitive::Plane) << "the shape keeps its name";
    // The ground: dark at the block's foot, open a few metres away.
    EXPECT_LT(occlusionNear(*y.ground, {3.6f, 0, 0}, Vec3::up()), 0.8f);
    EXPECT_FLOAT_EQ(occlusionNear(*y.ground, {-6, 0, -6}, Vec3::up()), 1.0f);
    // The block keeps the shared box (one batch with every other block) and,
    // baked into the ground, no longer darkens it at run time.
    EXPECT_EQ(y.block->mesh(), Mesh::primitive(Primitive::Box));
    EXPECT_FALSE(y.block->contactShadows);
    // The cut ground still faces up, as the renderer culls.
    const Mesh& g = *y.ground->mesh();
    for (size_t t = 0; t < g.indices.size(); t += 3) {
        Vec3 p0 = g.positions[g.indices[t]], p1 = g.positions[g.indices[t + 1]], p2 = g.positions[g.indices[t + 2]];
        ASSERT_GT((p1 - p0).cross(p2 - p0).y, 0) << "triangle " << t / 3;
    }
}

TEST(AmbientOcclusion, FarApartPiecesStayOpenAndTheGroundStaysCoarseAwayFromThem) {
    Yard y;
    y.block->transform().setPosition({3, 5, 0});  // floating well above reach
    bakeAmbientOcclusion({y.ground, y.block});
    for (float v : y.ground->mesh()->occlusion) EXPECT_FLOAT_EQ(v, 1.0f);
    // 20 m in 2 m cells: a handful of vertices, not a fine grid everywhere.
    EXPECT_LT(y.ground->mesh()->positions.size(), 200u);
}

TEST(AmbientOcclusion, InactiveRenderersAreLeftAsTheyAre) {
    Yard y;
    y.block->gameObject().setActive(false);
    std::shared_ptr<const Mesh> before = y.block->mesh();
    bakeAmbientOcclusion({y.ground, y.block, nullptr});
    EXPECT_EQ(y.block->mesh(), before);
    for (float v : y.ground->mesh()->occlusion) EXPECT_FLOAT_EQ(v, 1.0f) << "an inactive block hides nothing";
}
