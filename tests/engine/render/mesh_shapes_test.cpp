// The prop shapes and the merge: every shape is a closed surface wound
// outwards with normals that agree with it, holds the volume and bounds its
// sizes say, is smooth where it is meant to be round, and refuses bad sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

#include "engine/render/mesh_shapes.h"

using namespace tp;

namespace {

using Key = std::tuple<long, long, long>;
Key weld(Vec3 p) {
    auto q = [](float v) { return long(std::lround(double(v) * 1e5)); };
    return {q(p.x), q(p.y), q(p.z)};
}

// Empty when the mesh, its seams welded, is a closed surface in which every
// edge is crossed once each way (so every triangle is wound like its
// neighbours), with unit normals on the side its triangles face.
std::string closedAndConsistent(const Mesh& m) {
    std::string why;
    if (!m.valid(&why)) return why;
    if (m.indices.empty()) return "no triangles";
    std::map<Key, int> ids;
    auto id = [&](uint32_t i) { return ids.emplace(weld(m.positions[i]), int(ids.size())).first->second; };
    std::map<std::pair<int, int>, int> edges;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        uint32_t v[3] = {m.indices[t], m.indices[t + 1], m.indices[t + 2]};
        Vec3 face = (m.positions[v[1]] - m.positions[v[0]]).cross(m.positions[v[2]] - m.positions[v[0]]);
        if (face.sqrLength() == 0) return "a triangle without area at " + std::to_string(t);
        for (uint32_t i : v) {
            if (std::fabs(m.normals[i].length() - 1) > 1e-4f) return "a normal is not of unit length";
            if (face.normalized().dot(m.normals[i]) <= 0) return "triangle " + std::to_string(t / 3) + " faces away from its normals";
        }
        int w[3] = {id(v[0]), id(v[1]), id(v[2])};
        for (int k = 0; k < 3; ++k) ++edges[{w[k], w[(k + 1) % 3]}];
    }
    for (const auto& [e, n] : edges) {
        if (n != 1) return "an edge is walked " + std::to_string(n) + " times the same way";
        if (!edges.count({e.second, e.first})) return "an open edge";
    }
    return "";
}

// Signed volume by the divergence theorem: positive when the surface faces out.
float volume(const Mesh& m) {
    double v = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
        v += double(a.dot(b.cross(c))) / 6;
    }
    return float(v);
}

// The most different normals found at one place: 0 for a smooth surface.
float worstSeam(const Mesh& m) {
    std::map<Key, Vec3> first;
    float worst = 0;
    for (size_t i = 0; i < m.positions.size(); ++i) {
        auto [it, fresh] = first.emplace(weld(m.positions[i]), m.normals[i]);
        if (!fresh) worst = std::max(worst, distance(it->second, m.normals[i]));
    }
    return worst;
}

void expectBounds(const Mesh& m, Vec3 lo, Vec3 hi, float tol = 1e-4f) {
    Vec3 mn, mx;
    m.bounds(mn, mx);
    EXPECT_NEAR(mn.x, lo.x, tol);
    EXPECT_NEAR(mn.y, lo.y, tol);
    EXPECT_NEAR(mn.z, lo.z, tol);
    EXPECT_NEAR(mx.x, hi.x, tol);
    EXPECT_NEAR(mx.y, hi.y, tol);
    EXPECT_NEAR(mx.z, hi.z, tol);
}

struct ShapeCase {
    const char* name;
    std::function<Mesh()> make;
    float volume;     // what the ideal shape holds
    float tolerance;  // relative, for its facets
};

}  // namespace

TEST(MeshShapes, EveryShapeIsClosedOutwardAndHoldsItsVolume) {
    constexpr float pi = kPi;
    auto rounded = [](float x, float y, float z, float r) {
        float a = x - 2 * r, b = y - 2 * r, c = z - 2 * r;
        return a * b * c + 2 * r * (a * b + b * c + c * a) + pi * r * r * (a + b + c) + 4.0f / 3 * pi * r * r * r;
    };
    const ShapeCase cases[] = {
        {"sharp box", [] { return bevelBox({0.4f, 0.05f, 0.3f}, 0); }, 0.4f * 0.05f * 0.3f, 1e-5f},
        {"bevelled box", [] { return bevelBox({0.4f, 0.05f, 0.3f}, 0.01f, 8); }, rounded(0.4f, 0.05f, 0.3f, 0.01f), 0.01f},
        {"bevel clamped to the thinnest side", [] { return bevelBox({0.3f, 0.02f, 0.3f}, 0.5f, 8); },
         rounded(0.3f, 0.02f, 0.3f, 0.01f), 0.01f},
        {"flat cushion", [] { return cushion({0.4f, 0.08f, 0.4f}, 0.02f, 0); }, rounded(0.4f, 0.08f, 0.4f, 0.02f), 0.02f},
        {"puffed cushion", [] { return cushion({0.4f, 0.08f, 0.4f}, 0.02f, 0.02f); }, 0, 0},
        {"tapered cylinder", [] { return taperedCylinder(0.03f, 0.02f, 0.4f, 64); },
         pi * 0.4f / 3 * (0.03f * 0.03f + 0.03f * 0.02f + 0.02f * 0.02f), 0.01f},
        {"turned leg with a pointed tip", [] { return lathe({{0.0f, -0.2f}, {0.02f, -0.18f}, {0.03f, 0}, {0.02f, 0.2f}}); }, 0, 0},
        {"ring", [] { return torus(0.2f, 0.02f, 360, 64, 24); }, 2 * pi * pi * 0.2f * 0.02f * 0.02f, 0.02f},
        {"bent tube", [] { return torus(0.2f, 0.02f, 90, 64, 24); }, pi * pi / 2 * 0.2f * 0.02f * 0.02f, 0.02f},
        {"straight slab", [] { return bentSlab({{0, -0.2f}, {0, 0.2f}}, 0.3f, 0.02f, 16); },
         0.4f * (0.28f * 0.02f + pi * 0.01f * 0.01f), 0.01f},
        {"shell bent from back to seat",
         [] { return bentSlab({{0.4f, -0.2f}, {0.1f, -0.2f}, {0.02f, -0.15f}, {0, -0.05f}, {0, 0.2f}}, 0.4f, 0.015f); }, 0, 0},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m = c.make();
        EXPECT_EQ(closedAndConsistent(m), "");
        float v = volume(m);
        EXPECT_GT(v, 0) << "wound outwards";
        if (c.volume > 0) {
            EXPECT_NEAR(v, c.volume, c.volume * c.tolerance);
        }
    }
}

TEST(MeshShapes, BoundsFollowTheSizes) {
    expectBounds(bevelBox({0.4f, 0.05f, 0.3f}, 0.01f), {-0.2f, -0.025f, -0.15f}, {0.2f, 0.025f, 0.15f});
    expectBounds(cushion({0.4f, 0.08f, 0.3f}, 0.02f, 0.015f), {-0.2f, -0.055f, -0.15f}, {0.2f, 0.055f, 0.15f});
    expectBounds(taperedCylinder(0.03f, 0.02f, 0.4f, 16), {-0.03f, -0.2f, -0.03f}, {0.03f, 0.2f, 0.03f});
    expectBounds(torus(0.2f, 0.02f, 360, 24, 8), {-0.22f, -0.02f, -0.22f}, {0.22f, 0.02f, 0.22f}, 2e-3f);
    // Down a back 0.4 high at z = -0.2, then forwards along a seat to z = 0.2.
    Mesh shell = bentSlab({{0.4f, -0.2f}, {0, -0.2f}, {0, 0.2f}}, 0.4f, 0.02f);
    Vec3 lo, hi;
    shell.bounds(lo, hi);
    EXPECT_NEAR(lo.x, -0.2f, 1e-5f);
    EXPECT_NEAR(hi.x, 0.2f, 1e-5f);
    EXPECT_NEAR(hi.y, 0.4f, 1e-5f);
    EXPECT_NEAR(hi.z, 0.2f, 1e-5f);
}

TEST(MeshShapes, RoundedShapesAreSmoothAndCreasesStay) {
    EXPECT_LT(worstSeam(bevelBox({0.4f, 0.05f, 0.3f}, 0.01f)), 1e-4f) << "one normal wherever faces meet";
    EXPECT_LT(worstSeam(cushion({0.4f, 0.08f, 0.3f}, 0.02f, 0.02f)), 1e-4f);
    EXPECT_GT(worstSeam(bevelBox({0.4f, 0.05f, 0.3f}, 0)), 1.0f) << "a sharp box keeps its corners";
    EXPECT_LT(worstSeam(torus(0.2f, 0.02f)), 1e-4f);

    // A side that leans by 10 degrees is smoothed; a 90-degree shoulder is not.
    Mesh gentle = lathe({{0.03f, 0}, {0.03f, 0.1f}, {0.03f + 0.1f * std::tan(10 * kDegToRad), 0.2f}});
    Mesh shoulder = lathe({{0.03f, 0}, {0.03f, 0.1f}, {0.05f, 0.1f}, {0.05f, 0.2f}});
    auto seamAt = [](const Mesh& m, float y, float r) {
        std::vector<Vec3> found;
        for (size_t i = 0; i < m.positions.size(); ++i)
            if (distance(m.positions[i], {r, y, 0}) < 1e-6f) found.push_back(m.normals[i]);
        float worst = 0;
        for (Vec3 n : found) worst = std::max(worst, distance(n, found.front()));
        return worst;
    };
    EXPECT_LT(seamAt(gentle, 0.1f, 0.03f), 1e-4f);
    EXPECT_GT(seamAt(shoulder, 0.1f, 0.03f), 1.0f);
}

TEST(MeshShapes, MergedPiecesKeepTheirPlacesAndFaceOut) {
    Mesh board = bevelBox({0.4f, 0.02f, 0.1f}, 0.005f);
    Mesh leg = taperedCylinder(0.02f, 0.015f, 0.3f);
    Mesh merged;
    appendMesh(merged, board, {0, 0.5f, 0});
    // Turned a quarter about z and stretched: a stretched leg lying along x.
    appendMesh(merged, leg, {0.3f, 0, 0}, Quat::axisAngle(Vec3::forward(), 90), {1, 2, 1});
    // Mirrored in x: a mirror copy of a piece must still face out.
    appendMesh(merged, board, {-1, 0, 0}, Quat::identity(), {-1, 1, 1});

    EXPECT_EQ(merged.positions.size(), 2 * board.positions.size() + leg.positions.size());
    EXPECT_EQ(merged.triangleCount(), 2 * board.triangleCount() + leg.triangleCount());
    EXPECT_EQ(closedAndConsistent(merged), "");
    EXPECT_NEAR(volume(merged), 2 * volume(board) + 2 * volume(leg), 1e-6f);
    expectBounds(merged, {-1.2f, -0.02f, -0.05f}, {0.6f, 0.51f, 0.05f}, 1e-4f);

    // A normal stays square to its surface under a stretch: a stretched
    // bevelled box's corner normals must match its faces.
    Mesh flat;
    appendMesh(flat, bevelBox({1, 1, 1}, 0.2f), {}, Quat::identity(), {3, 0.5f, 1});
    EXPECT_EQ(closedAndConsistent(flat), "");
}

TEST(MeshShapes, BadSizesAreRefusedByName) {
    const float nan = std::nanf("");
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"bevelBox", [] { bevelBox({0, 1, 1}, 0.1f); }},
        {"bevelBox", [&] { bevelBox({1, nan, 1}, 0.1f); }},
        {"bevelBox", [] { bevelBox({1, 1, 1}, -0.1f); }},
        {"bevelBox", [] { bevelBox({1, 1, 1}, 0.1f, 0); }},
        {"cushion", [] { cushion({1, 1, 1}, 0, 0.1f); }},
        {"cushion", [] { cushion({1, 1, 1}, 0.1f, -1); }},
        {"lathe", [] { lathe({{0.1f, 0}}); }},
        {"lathe", [] { lathe({{0, 0}, {0, 1}}); }},
        {"lathe", [] { lathe({{0.1f, 0}, {-0.1f, 1}}); }},
        {"lathe", [] { lathe({{0.1f, 0}, {0.1f, 1}}, 2); }},
        {"taperedCylinder", [] { taperedCylinder(0.1f, 0.1f, 0); }},
        {"torus", [] { torus(0.2f, 0); }},
        {"torus", [] { torus(0.2f, 0.02f, 400); }},
        {"bentSlab", [] { bentSlab({{0, 0}, {0, 0}}, 0.3f, 0.02f); }},
        {"bentSlab", [] { bentSlab({{0, 0}, {0, 1}}, 0.01f, 0.02f); }},
        {"appendMesh", [] {
             Mesh into;
             appendMesh(into, bevelBox({1, 1, 1}, 0), {}, Quat::identity(), {1, 0, 1});
         }},
    };
    for (const auto& [shape, call] : cases) {
        try {
            call();
            ADD_FAILURE() << shape << " accepted a bad size";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()).rfind(shape, 0), 0u) << e.what();
        }
    }
    // A refused append leaves the mesh as it was.
    Mesh into = bevelBox({1, 1, 1}, 0);
    const size_t before = into.positions.size();
    Mesh broken = bevelBox({1, 1, 1}, 0);
    broken.indices.push_back(9999);
    EXPECT_THROW(appendMesh(into, broken, {}), std::invalid_argument);
    EXPECT_EQ(into.positions.size(), before);
}
