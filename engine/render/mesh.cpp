/*
 * Builds the unit primitives as triangle lists, and measures, checks and flat-shades meshes. The
 * helpers append flat quads, surfaces swept round y and round end faces; they number their
 * vertices from the mesh's current vertex count, so several can be called in a row on one mesh.
 * The make functions return a new mesh on each call, while primitive() hands out one shared set
 * built on its first call.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

namespace tp {

const char* primitiveName(Primitive p) {
    switch (p) {
        case Primitive::Box: return "Box";
        case Primitive::Sphere: return "Sphere";
        case Primitive::Capsule: return "Capsule";
        case Primitive::Cylinder: return "Cylinder";
        case Primitive::Plane: return "Plane";
        case Primitive::Custom: return "Custom";
    }
    // Reached only by a value outside the enum, such as a bad cast.
    return "?";
}

void Mesh::bounds(Vec3& mn, Vec3& mx) const {
    if (positions.empty()) {
        mn = mx = Vec3{};
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the bounds of a mesh
    // that lies wholly to one side of it.
    mn = mx = positions[0];
    for (const Vec3& p : positions) {
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
    }
}

// Stops at the first failed check, and writes the reason only then. A mesh with no vertices and no
// indices passes.
bool Mesh::valid(std::string* why) const {
    auto fail = [&](const char* text) {
        if (why) *why = text;
        return false;
    };
    if (normals.size() != positions.size()) return fail("normals do not match positions");
    if (!occlusion.empty() && occlusion.size() != positions.size()) return fail("occlusion does not match positions");
    if (indices.size() % 3 != 0) return fail("index count is not a multiple of 3");
    for (uint32_t i : indices)
        if (i >= positions.size()) return fail("index out of range");
    return true;
}

// Gives each triangle three vertices of its own: a quad with 4 vertices and 6 indices ends up with
// 6 vertices and indices 0 to 5, and positions no triangle uses disappear. Indices are not checked
// here, so they must already be in range.
void Mesh::recalculateNormals() {
    // Flat shading needs one vertex per triangle corner.
    std::vector<Vec3> pos;
    std::vector<Vec3> nor;
    std::vector<uint32_t> idx;
    std::vector<float> occ;
    // Occlusion whose length does not match is dropped, which leaves the mesh fully open.
    const bool keepOcclusion = occlusion.size() == positions.size() && !occlusion.empty();
    pos.reserve(indices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        Vec3 a = positions[indices[t]], b = positions[indices[t + 1]], c = positions[indices[t + 2]];
        Vec3 n = (b - a).cross(c - a).normalized();
        for (int k = 0; k < 3; ++k) {
            idx.push_back(uint32_t(pos.size()));
            pos.push_back(positions[indices[t + size_t(k)]]);
            nor.push_back(n);
            if (keepOcclusion) occ.push_back(occlusion[indices[t + size_t(k)]]);
        }
    }
    occlusion = std::move(occ);
    positions = std::move(pos);
    normals = std::move(nor);
    indices = std::move(idx);
    ++version;
}

namespace {

void addQuad(Mesh& m, Vec3 c, Vec3 u, Vec3 v, Vec3 n) {
    // Corners c±u±v, wound so that (b-a) x (c-a) points along n.
    uint32_t base = uint32_t(m.positions.size());
    Vec3 corners[4] = {c - u - v, c + u - v, c + u + v, c - u + v};
    for (Vec3 p : corners) {
        m.positions.push_back(p);
        m.normals.push_back(n);
    }
    uint32_t a = base, b = base + 1, cc = base + 2, d = base + 3;
    // For the box's +x face, u = (0, 0, 0.5) and v = (0, 0.5, 0) give u x v = (-0.25, 0, 0), which
    // points against n, so the second order is used.
    if (u.cross(v).dot(n) > 0)
        m.indices.insert(m.indices.end(), {a, b, cc, a, cc, d});
    else
        m.indices.insert(m.indices.end(), {a, cc, b, a, d, cc});
}

// A surface of revolution around y from a profile of (radius, y, normal radial, normal y).
struct ProfilePoint {
    float r, y, nr, ny;
};

void addRevolution(Mesh& m, const std::vector<ProfilePoint>& prof, int segments) {
    uint32_t base = uint32_t(m.positions.size());
    // The first column is repeated at the full turn, so no quad has to wrap around. With 24
    // segments a row has 25 vertices; from base 0, row 1 column 2 is vertex 27 and the one above
    // it is 52.
    int cols = segments + 1;
    for (const ProfilePoint& p : prof) {
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * float(s) / float(segments);
            float cs = std::cos(a), sn = std::sin(a);
            m.positions.push_back({p.r * cs, p.y, p.r * sn});
            m.normals.push_back(Vec3{p.nr * cs, p.ny, p.nr * sn}.normalized());
        }
    }
    for (size_t row = 0; row + 1 < prof.size(); ++row) {
        for (int s = 0; s < segments; ++s) {
            uint32_t i0 = base + uint32_t(row * cols + s), i1 = i0 + 1;
            uint32_t j0 = i0 + uint32_t(cols), j1 = j0 + 1;
            // Profile goes upward, the angle turns from +x towards +z: this
            // order keeps (b-a) x (c-a) pointing outwards.
            m.indices.insert(m.indices.end(), {i0, j0, i1, i1, j0, j1});
        }
    }
}

// The rim gets its own vertices even where a side wall already has some at the same place: the
// disc needs normals along y, the wall radial ones, and the edge between them stays sharp.
void addDisc(Mesh& m, float y, float r, bool up, int segments) {
    uint32_t centre = uint32_t(m.positions.size());
    Vec3 n = up ? Vec3::up() : Vec3::down();
    m.positions.push_back({0, y, 0});
    m.normals.push_back(n);
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * float(s) / float(segments);
        m.positions.push_back({r * std::cos(a), y, r * std::sin(a)});
        m.normals.push_back(n);
    }
    for (int s = 0; s < segments; ++s) {
        uint32_t a = centre + 1 + uint32_t(s), b = a + 1;
        if (up)
            m.indices.insert(m.indices.end(), {centre, b, a});
        else
            m.indices.insert(m.indices.end(), {centre, a, b});
    }
}

}  // namespace

std::shared_ptr<Mesh> Mesh::makeBox() {
    auto m = std::make_shared<Mesh>();
    m->name = "Box";
    const float h = 0.5f;
    addQuad(*m, {h, 0, 0}, {0, 0, h}, {0, h, 0}, Vec3::right());
    addQuad(*m, {-h, 0, 0}, {0, 0, h}, {0, h, 0}, -Vec3::right());
    addQuad(*m, {0, h, 0}, {h, 0, 0}, {0, 0, h}, Vec3::up());
    addQuad(*m, {0, -h, 0}, {h, 0, 0}, {0, 0, h}, Vec3::down());
    addQuad(*m, {0, 0, h}, {h, 0, 0}, {0, h, 0}, Vec3::forward());
    addQuad(*m, {0, 0, -h}, {h, 0, 0}, {0, h, 0}, -Vec3::forward());
    return m;
}

std::shared_ptr<Mesh> Mesh::makePlane() {
    auto m = std::make_shared<Mesh>();
    m->name = "Plane";
    addQuad(*m, {0, 0, 0}, {5, 0, 0}, {0, 0, 5}, Vec3::up());
    return m;
}

std::shared_ptr<Mesh> Mesh::makeSphere(int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    m->name = "Sphere";
    std::vector<ProfilePoint> prof;
    for (int i = 0; i <= rings; ++i) {
        // Runs from the south pole at -90 degrees to the north pole at +90, so 16 rings give 17
        // profile points. The unflattened (cos, sin) pair is also the unit normal.
        float t = -kPi / 2 + kPi * float(i) / float(rings);
        prof.push_back({0.5f * std::cos(t), 0.5f * std::sin(t), std::cos(t), std::sin(t)});
    }
    addRevolution(*m, prof, segments);
    return m;
}

std::shared_ptr<Mesh> Mesh::makeCapsule(int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    m->name = "Capsule";
    std::vector<ProfilePoint> prof;
    const float r = 0.5f, half = 0.5f;  // cylinder part from -0.5 to 0.5
    for (int i = 0; i <= rings; ++i) {
        float t = -kPi / 2 + (kPi / 2) * float(i) / float(rings);
        prof.push_back({r * std::cos(t), -half + r * std::sin(t), std::cos(t), std::sin(t)});
    }
    // The lower half ends at y = -0.5 and this one starts at y = 0.5, both with radius 0.5. The
    // band that joins those two rows is the straight cylinder part, so it needs no points of its
    // own.
    for (int i = 0; i <= rings; ++i) {
        float t = (kPi / 2) * float(i) / float(rings);
        prof.push_back({r * std::cos(t), half + r * std::sin(t), std::cos(t), std::sin(t)});
    }
    addRevolution(*m, prof, segments);
    return m;
}

std::shared_ptr<Mesh> Mesh::makeCylinder(int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = "Cylinder";
    addRevolution(*m, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, segments);
    addDisc(*m, 1, 0.5f, true, segments);
    addDisc(*m, -1, 0.5f, false, segments);
    return m;
}

std::shared_ptr<const Mesh> Mesh::primitive(Primitive p) {
    // Built once, on the first call. The order must match the indices in the switch below.
    static const std::shared_ptr<const Mesh> meshes[] = {makeBox(), makeSphere(), makeCapsule(), makeCylinder(),
                                                         makePlane()};
    switch (p) {
        case Primitive::Box: return meshes[0];
        case Primitive::Sphere: return meshes[1];
        case Primitive::Capsule: return meshes[2];
        case Primitive::Cylinder: return meshes[3];
        case Primitive::Plane: return meshes[4];
        // Custom has no built-in shape and falls through to the box.
        case Primitive::Custom: break;
    }
    return meshes[0];
}

}  // namespace tp
