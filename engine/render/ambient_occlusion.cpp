/*
 * Darkens ground planes where nearby geometry blocks the open space above them. Each usable
 * renderer is first reduced to an Occluder, a sphere or an oriented box, before any mesh is
 * replaced, so the order of the list does not change the result. For each plane cutPlane then
 * builds a new mesh, and bakeAmbientOcclusion sends the directions from hemisphere out of each
 * vertex, asks hit how far away the nearest occluder is, and stores the openness per vertex.
 */
#include "engine/render/ambient_occlusion.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace tp {

namespace {

// A renderer's shape as the rays see it: an oriented box, or a sphere.
struct Occluder {
    // Compared by address only, to keep a renderer from occluding itself.
    const MeshRenderer* owner = nullptr;
    bool sphere = false;
    Vec3 centre;
    Quat rotation;
    Vec3 half;  // box half extents, world metres; sphere: radius in x
    // Box along the world axes around the shape, for cheap rejection before the exact ray test.
    Vec3 worldMin, worldMax;
};

float componentOf(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Needs a renderer with a mesh. Apart from spheres, a shape counts as its full bounding box, so a
// cylinder also blocks at the box's empty corners.
Occluder occluderOf(const MeshRenderer& r) {
    Vec3 lo, hi;
    r.mesh()->bounds(lo, hi);
    const Transform& t = r.transform();
    Vec3 s = t.lossyScale();
    Occluder o;
    o.owner = &r;
    o.rotation = t.rotation();
    Vec3 localCentre = (lo + hi) * 0.5f;
    o.centre = t.transformPoint(localCentre);
    Vec3 h = (hi - lo) * 0.5f;
    // A mirrored object has a negative scale, but extents must stay positive: a half size of 0.5
    // scaled by -2 gives 1.
    o.half = {std::fabs(h.x * s.x), std::fabs(h.y * s.y), std::fabs(h.z * s.z)};
    // An unevenly scaled sphere is an ellipsoid, which a single radius cannot describe, so it
    // stays a box.
    if (r.primitive() == Primitive::Sphere && std::fabs(o.half.x - o.half.y) < 1e-4f &&
        std::fabs(o.half.x - o.half.z) < 1e-4f) {
        o.sphere = true;
    }
    o.worldMin = o.worldMax = o.centre;
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the corner: i = 5 takes hi.x, lo.y and hi.z.
        Vec3 p = t.transformPoint({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
        o.worldMin = {std::min(o.worldMin.x, p.x), std::min(o.worldMin.y, p.y), std::min(o.worldMin.z, p.z)};
        o.worldMax = {std::max(o.worldMax.x, p.x), std::max(o.worldMax.y, p.y), std::max(o.worldMax.z, p.z)};
    }
    return o;
}

// Distance along the ray to the occluder, or a negative number for a miss.
float hit(const Occluder& o, Vec3 origin, Vec3 dir, float reach) {
    // Solves the quadratic for a unit-length dir; any other length would give wrong distances.
    // From 3 m away, straight at a sphere of radius 1: b = -3, c = 8, disc = 1, so t = 2.
    if (o.sphere) {
        Vec3 oc = origin - o.centre;
        float b = oc.dot(dir), c = oc.dot(oc) - o.half.x * o.half.x;
        float disc = b * b - c;
        if (disc < 0) return -1;
        float t = -b - std::sqrt(disc);
        // Only the first crossing counts, so an origin inside the sphere is a miss, while one
        // inside a box hits at 0.
        return t >= 0 && t <= reach ? t : -1;
    }
    // In the box's own frame its faces line up with the axes. Rotation keeps lengths, so distances
    // remain world metres.
    Quat inv = o.rotation.inverse();
    Vec3 p = inv * (origin - o.centre), d = inv * dir;
    float enter = 0, leave = reach;
    for (int i = 0; i < 3; ++i) {
        float pi = componentOf(p, i), di = componentOf(d, i), h = componentOf(o.half, i);
        // A ray parallel to this pair of faces stays between them or outside them all the way, and
        // dividing by di would blow up.
        if (std::fabs(di) < 1e-7f) {
            if (std::fabs(pi) > h) return -1;
            continue;
        }
        // The ray is inside the box only while it is between all three pairs of faces. With h = 1,
        // pi = -3 and di = 1 this pair gives 2 to 4.
        float t0 = (-h - pi) / di, t1 = (h - pi) / di;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return -1;
    }
    return enter;
}

// Cosine-weighted directions over the hemisphere around +y, evenly spread.
std::vector<Vec3> hemisphere(int count) {
    std::vector<Vec3> dirs;
    const float golden = 2.39996323f;
    for (int i = 0; i < count; ++i) {
        // The half step keeps samples off the pole and the horizon: with 32 rays u runs from 1/64
        // to 63/64.
        float u = (float(i) + 0.5f) / float(count);
        // The square root spreads points evenly over a disc; lifting them onto the dome gives the
        // cosine weighting, so a plain average over the rays is enough.
        float r = std::sqrt(u), phi = float(i) * golden;
        dirs.push_back({r * std::cos(phi), std::sqrt(1 - u), r * std::sin(phi)});
    }
    return dirs;
}

// Swaps two corners when needed so the triangle's cross product points along outward; callers need
// not care about their corner order.
void addTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    Vec3 n = (m.positions[b] - m.positions[a]).cross(m.positions[c] - m.positions[a]);
    if (n.dot(outward) >= 0)
        m.indices.insert(m.indices.end(), {a, b, c});
    else
        m.indices.insert(m.indices.end(), {a, c, b});
}

// The plane as coarse cells, each cut into k x k fine cells where other
// geometry is near. A coarse cell beside fine ones takes their edge vertices
// too (a fan from its centre), so the surface has no cracks or T-junctions.
std::shared_ptr<Mesh> cutPlane(const MeshRenderer& r, const std::vector<Occluder>& others, const OcclusionBake& s) {
    constexpr int kMaxCells = 48, kMaxFine = 8, kFineBudget = 4000;  // fine quads per plane
    Vec3 lo, hi;
    r.mesh()->bounds(lo, hi);
    const Transform& t = r.transform();
    Vec3 scale = t.lossyScale();
    const float worldX = (hi.x - lo.x) * std::fabs(scale.x), worldZ = (hi.z - lo.z) * std::fabs(scale.z);
    // A 10 m side with coarse = 2 gets 5 cells; a 100 m side would need 50 and is held at 48. A
    // side of no length still gets one.
    const int nx = std::clamp(int(std::ceil(worldX / s.coarse)), 1, kMaxCells);
    const int nz = std::clamp(int(std::ceil(worldZ / s.coarse)), 1, kMaxCells);
    const float y = (lo.y + hi.y) * 0.5f;
    auto local = [&](float fx, float fz) { return Vec3{lo.x + fx * (hi.x - lo.x), y, lo.z + fz * (hi.z - lo.z)}; };

    std::vector<char> fine(size_t(nx) * size_t(nz), 0);
    int nearCells = 0;
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            Vec3 mn{1e30f, 1e30f, 1e30f}, mx{-1e30f, -1e30f, -1e30f};
            for (int c = 0; c < 4; ++c) {
                Vec3 p = t.transformPoint(local(float(i + (c & 1)) / float(nx), float(j + (c >> 1)) / float(nz)));
                mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
                mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
            }
            // Grown by reach, the cell's world box touches every occluder box that could darken a
            // point in it.
            mn = mn - Vec3::one() * s.reach;
            mx = mx + Vec3::one() * s.reach;
            for (const Occluder& o : others)
                if (o.worldMin.x <= mx.x && o.worldMax.x >= mn.x && o.worldMin.y <= mx.y && o.worldMax.y >= mn.y &&
                    o.worldMin.z <= mx.z && o.worldMax.z >= mn.z) {
                    fine[size_t(j) * size_t(nx) + size_t(i)] = 1;
                    ++nearCells;
                    // One occluder is enough, and stopping here counts the cell once for the
                    // budget below.
                    break;
                }
        }
    // The narrower cell side sets the cut: 2 m at a spacing of 0.25 gives k = 8. The loop below
    // then lowers k for the whole plane to fit the budget: 100 near cells at 8 x 8 make 6400
    // quads, so k falls to 6 (3600).
    int k = std::clamp(int(std::lround(std::min(worldX / float(nx), worldZ / float(nz)) / std::max(s.spacing, 1e-3f))),
                       1, kMaxFine);
    while (k > 1 && nearCells * k * k > kFineBudget) --k;
    auto isFine = [&](int i, int j) {
        return k > 1 && i >= 0 && j >= 0 && i < nx && j < nz && fine[size_t(j) * size_t(nx) + size_t(i)];
    };

    auto m = std::make_shared<Mesh>();
    // Vertices by their place on a lattice of half fine cells (centres of
    // coarse cells fall on it whatever k is).
    std::map<std::pair<int, int>, uint32_t> at;
    const float lx = 2.0f * float(nx * k), lz = 2.0f * float(nz * k);
    // Integer keys make neighbouring cells share corners exactly, where rounded float positions
    // might differ.
    auto vertex = [&](int x2, int z2) {
        auto [it, fresh] = at.try_emplace({x2, z2}, uint32_t(m->positions.size()));
        if (fresh) {
            m->positions.push_back(local(float(x2) / lx, float(z2) / lz));
            m->normals.push_back(Vec3::up());
        }
        return it->second;
    };
    const Vec3 up = Vec3::up();
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            const int x0 = 2 * i * k, z0 = 2 * j * k, side = 2 * k;
            if (isFine(i, j)) {
                for (int b = 0; b < k; ++b)
                    for (int a = 0; a < k; ++a) {
                        uint32_t p00 = vertex(x0 + 2 * a, z0 + 2 * b), p10 = vertex(x0 + 2 * a + 2, z0 + 2 * b);
                        uint32_t p01 = vertex(x0 + 2 * a, z0 + 2 * b + 2), p11 = vertex(x0 + 2 * a + 2, z0 + 2 * b + 2);
                        addTriangle(*m, p00, p10, p11, up);
                        addTriangle(*m, p00, p11, p01, up);
                    }
                continue;
            }
            // Around the cell's edge, taking a fine neighbour's vertices.
            std::vector<uint32_t> ring;
            bool split = false;
            auto edge = [&](int fromX, int fromZ, int dx, int dz, bool neighbourFine) {
                split |= neighbourFine;
                // The end point is left out because the next edge starts there, so the four calls
                // must follow each other around the cell. With k steps the points lie 2 apart,
                // exactly on the fine neighbour's vertices.
                int steps = neighbourFine ? k : 1;
                for (int n = 0; n < steps; ++n)
                    ring.push_back(vertex(fromX + dx * side * n / steps, fromZ + dz * side * n / steps));
            };
            edge(x0, z0, 1, 0, isFine(i, j - 1));
            edge(x0 + side, z0, 0, 1, isFine(i + 1, j));
            edge(x0 + side, z0 + side, -1, 0, isFine(i, j + 1));
            edge(x0, z0 + side, 0, -1, isFine(i - 1, j));
            if (!split) {
                addTriangle(*m, ring[0], ring[1], ring[2], up);
                addTriangle(*m, ring[0], ring[2], ring[3], up);
                continue;
            }
            // One fine neighbour with k = 8 gives a ring of 8 + 3 = 11 points and as many
            // triangles; the modulo closes the fan.
            uint32_t centre = vertex(x0 + k, z0 + k);
            for (size_t n = 0; n < ring.size(); ++n) addTriangle(*m, centre, ring[n], ring[(n + 1) % ring.size()], up);
        }
    return m;
}

}  // namespace

// Renderers that are null, have no vertices or sit on inactive objects neither darken others nor
// change.
void bakeAmbientOcclusion(const std::vector<MeshRenderer*>& renderers, const OcclusionBake& settings) {
    std::vector<MeshRenderer*> todo;
    for (MeshRenderer* r : renderers)
        if (r && r->mesh() && !r->mesh()->positions.empty() && r->gameObject().activeInHierarchy()) todo.push_back(r);
    std::vector<Occluder> occluders;
    for (MeshRenderer* r : todo) occluders.push_back(occluderOf(*r));
    // At least one ray, since the sum is divided by their number.
    const std::vector<Vec3> dirs = hemisphere(std::max(settings.rays, 1));
    const float reach = std::max(settings.reach, 1e-3f);

    for (MeshRenderer* r : todo) {
        std::vector<Occluder> others;
        for (const Occluder& o : occluders)
            if (o.owner != r) others.push_back(o);
        // Their occlusion lives in what they stand on: never darken again at run time.
        r->contactShadows = false;
        // Only the ground gets a mesh of its own: one batch per baked mesh,
        // where every block sharing the box keeps the scene to a few draws.
        if (r->primitive() != Primitive::Plane) continue;
        std::shared_ptr<Mesh> m = cutPlane(*r, others, settings);
        m->name = r->mesh()->name + " baked";
        // Fully open to begin with, so a vertex with nothing near can be skipped.
        m->occlusion.assign(m->positions.size(), 1.0f);

        const Transform& t = r->transform();
        Vec3 scale = t.lossyScale();
        // Normals scale by the inverse to stay perpendicular under uneven scale; an axis flattened
        // to zero gives 0 instead of infinity.
        auto inv = [](float v) { return std::fabs(v) > 1e-8f ? 1.0f / v : 0.0f; };
        std::vector<const Occluder*> near;
        for (size_t i = 0; i < m->positions.size(); ++i) {
            Vec3 p = t.transformPoint(m->positions[i]);
            Vec3 ln = m->normals[i];
            Vec3 n = (t.rotation() * Vec3{ln.x * inv(scale.x), ln.y * inv(scale.y), ln.z * inv(scale.z)}).normalized();
            // A frame around the normal for the hemisphere's directions.
            Vec3 tangent = (std::fabs(n.y) < 0.9f ? Vec3::up() : Vec3::right()).cross(n).normalized();
            Vec3 bitangent = n.cross(tangent);
            // Starts 1 cm off the surface, so rays do not begin exactly on a face resting on the
            // plane.
            Vec3 origin = p + n * 0.01f;
            near.clear();
            for (const Occluder& o : others) {
                // The point of the occluder's box closest to p, which is p itself when p is
                // inside.
                Vec3 q{std::clamp(p.x, o.worldMin.x, o.worldMax.x), std::clamp(p.y, o.worldMin.y, o.worldMax.y),
                       std::clamp(p.z, o.worldMin.z, o.worldMax.z)};
                if (distance(p, q) < reach) near.push_back(&o);
            }
            if (near.empty()) continue;
            float blocked = 0;
            for (Vec3 d : dirs) {
                // The three axes are perpendicular unit vectors, so dir keeps the unit length hit
                // relies on.
                Vec3 dir = tangent * d.x + n * d.y + bitangent * d.z;
                float nearest = -1;
                for (const Occluder* po : near) {
                    const Occluder& o = *po;
                    float h = hit(o, origin, dir, reach);
                    if (h >= 0 && (nearest < 0 || h < nearest)) nearest = h;
                }
                // Closer hits block more: with a reach of 1.2 a hit at 0.3 adds 0.75, and one at
                // full reach adds nothing.
                if (nearest >= 0) blocked += 1 - nearest / reach;
            }
            // If the blocked sum is a quarter of the ray count, openness is 1 - 1.6 * 0.25 = 0.6.
            float open = 1 - 1.6f * blocked / float(dirs.size());
            // The inner clamp keeps the lower bound from passing the upper one, which std::clamp
            // does not allow.
            m->occlusion[i] = std::clamp(open, std::clamp(settings.floor, 0.0f, 1.0f), 1.0f);
        }
        r->setBakedMesh(std::move(m));
    }
}

}  // namespace tp
