#include "engine/render/ambient_occlusion.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace tp {

namespace {

// A renderer's shape as the rays see it: an oriented box, or a sphere.
struct Occluder {
    const MeshRenderer* owner = nullptr;
    bool sphere = false;
    Vec3 centre;
    Quat rotation;
    Vec3 half;  // box half extents, world metres; sphere: radius in x
    Vec3 worldMin, worldMax;
};

float componentOf(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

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
    o.half = {std::fabs(h.x * s.x), std::fabs(h.y * s.y), std::fabs(h.z * s.z)};
    if (r.primitive() == Primitive::Sphere && std::fabs(o.half.x - o.half.y) < 1e-4f &&
        std::fabs(o.half.x - o.half.z) < 1e-4f) {
        o.sphere = true;
    }
    o.worldMin = o.worldMax = o.centre;
    for (int i = 0; i < 8; ++i) {
        Vec3 p = t.transformPoint({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
        o.worldMin = {std::min(o.worldMin.x, p.x), std::min(o.worldMin.y, p.y), std::min(o.worldMin.z, p.z)};
        o.worldMax = {std::max(o.worldMax.x, p.x), std::max(o.worldMax.y, p.y), std::max(o.worldMax.z, p.z)};
    }
    return o;
}

// Distance along the ray to the occluder, or a negative number for a miss.
float hit(const Occluder& o, Vec3 origin, Vec3 dir, float reach) {
    if (o.sphere) {
        Vec3 oc = origin - o.centre;
        float b = oc.dot(dir), c = oc.dot(oc) - o.half.x * o.half.x;
        float disc = b * b - c;
        if (disc < 0) return -1;
        float t = -b - std::sqrt(disc);
        return t >= 0 && t <= reach ? t : -1;
    }
    Quat inv = o.rotation.inverse();
    Vec3 p = inv * (origin - o.centre), d = inv * dir;
    float enter = 0, leave = reach;
    for (int i = 0; i < 3; ++i) {
        float pi = componentOf(p, i), di = componentOf(d, i), h = componentOf(o.half, i);
        if (std::fabs(di) < 1e-7f) {
            if (std::fabs(pi) > h) return -1;
            continue;
        }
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
        float u = (float(i) + 0.5f) / float(count);
        float r = std::sqrt(u), phi = float(i) * golden;
        dirs.push_back({r * std::cos(phi), std::sqrt(1 - u), r * std::sin(phi)});
    }
    return dirs;
}

// Grid lines over [lo, hi]: `fine` apart inside the bands, `coarse` elsewhere.
std::vector<float> gridLines(float lo, float hi, const std::vector<std::pair<float, float>>& bands, float fine,
                             float coarse) {
    std::vector<float> lines{lo};
    float x = lo;
    while (x < hi - 1e-5f) {
        bool inBand = false;
        float nextBand = hi;
        for (const auto& [a, b] : bands) {
            if (x >= a - 1e-5f && x < b - 1e-5f) inBand = true;
            if (a > x + 1e-5f) nextBand = std::min(nextBand, a);
        }
        float next = std::min({x + (inBand ? fine : coarse), nextBand, hi});
        lines.push_back(next);
        x = next;
    }
    return lines;
}

void addTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    Vec3 n = (m.positions[b] - m.positions[a]).cross(m.positions[c] - m.positions[a]);
    if (n.dot(outward) >= 0)
        m.indices.insert(m.indices.end(), {a, b, c});
    else
        m.indices.insert(m.indices.end(), {a, c, b});
}

// A grid of quads over origin + s*u + t*v (s and t from the line lists).
void addGrid(Mesh& m, Vec3 origin, Vec3 u, Vec3 v, Vec3 normal, const std::vector<float>& su,
             const std::vector<float>& sv) {
    const auto base = uint32_t(m.positions.size());
    const auto nu = uint32_t(su.size()), nv = uint32_t(sv.size());
    for (float t : sv)
        for (float s : su) {
            m.positions.push_back(origin + u * s + v * t);
            m.normals.push_back(normal);
        }
    for (uint32_t j = 0; j + 1 < nv; ++j)
        for (uint32_t i = 0; i + 1 < nu; ++i) {
            uint32_t a = base + j * nu + i, b = a + 1, c = a + nu, d = c + 1;
            addTriangle(m, a, b, d, normal);
            addTriangle(m, a, d, c, normal);
        }
}

// The plane cut finer where other geometry stands near it.
std::shared_ptr<Mesh> cutPlane(const MeshRenderer& r, const std::vector<Occluder>& others, const OcclusionBake& s) {
    Vec3 lo, hi;
    r.mesh()->bounds(lo, hi);
    const Transform& t = r.transform();
    Vec3 scale = t.lossyScale();
    float sx = std::max(std::fabs(scale.x), 1e-6f), sz = std::max(std::fabs(scale.z), 1e-6f);
    std::vector<std::pair<float, float>> bandsX, bandsZ;
    for (const Occluder& o : others) {
        Vec3 a = o.worldMin - Vec3::one() * s.reach, b = o.worldMax + Vec3::one() * s.reach;
        Vec3 mn{1e30f, 1e30f, 1e30f}, mx{-1e30f, -1e30f, -1e30f};
        for (int i = 0; i < 8; ++i) {
            Vec3 p = t.inverseTransformPoint({i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z});
            mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
            mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
        }
        if (mn.y > hi.y || mx.y < lo.y) continue;  // far above or below the plane
        bandsX.push_back({std::max(mn.x, lo.x), std::min(mx.x, hi.x)});
        bandsZ.push_back({std::max(mn.z, lo.z), std::min(mx.z, hi.z)});
    }
    // However large the plane, a bounded number of lines per side.
    const float wx = hi.x - lo.x, wz = hi.z - lo.z;
    auto m = std::make_shared<Mesh>();
    addGrid(*m, {0, (lo.y + hi.y) * 0.5f, 0}, Vec3::right(), Vec3::forward(), Vec3::up(),
            gridLines(lo.x, hi.x, bandsX, std::max(s.spacing / sx, wx / 200), std::max(s.coarse / sx, wx / 40)),
            gridLines(lo.z, hi.z, bandsZ, std::max(s.spacing / sz, wz / 200), std::max(s.coarse / sz, wz / 40)));
    return m;
}

}  // namespace

void bakeAmbientOcclusion(const std::vector<MeshRenderer*>& renderers, const OcclusionBake& settings) {
    std::vector<MeshRenderer*> todo;
    for (MeshRenderer* r : renderers)
        if (r && r->mesh() && !r->mesh()->positions.empty() && r->gameObject().activeInHierarchy()) todo.push_back(r);
    std::vector<Occluder> occluders;
    for (MeshRenderer* r : todo) occluders.push_back(occluderOf(*r));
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
        m->occlusion.assign(m->positions.size(), 1.0f);

        const Transform& t = r->transform();
        Vec3 scale = t.lossyScale();
        auto inv = [](float v) { return std::fabs(v) > 1e-8f ? 1.0f / v : 0.0f; };
        std::vector<const Occluder*> near;
        for (size_t i = 0; i < m->positions.size(); ++i) {
            Vec3 p = t.transformPoint(m->positions[i]);
            Vec3 ln = m->normals[i];
            Vec3 n = (t.rotation() * Vec3{ln.x * inv(scale.x), ln.y * inv(scale.y), ln.z * inv(scale.z)}).normalized();
            // A frame around the normal for the hemisphere's directions.
            Vec3 tangent = (std::fabs(n.y) < 0.9f ? Vec3::up() : Vec3::right()).cross(n).normalized();
            Vec3 bitangent = n.cross(tangent);
            Vec3 origin = p + n * 0.01f;
            near.clear();
            for (const Occluder& o : others) {
                Vec3 q{std::clamp(p.x, o.worldMin.x, o.worldMax.x), std::clamp(p.y, o.worldMin.y, o.worldMax.y),
                       std::clamp(p.z, o.worldMin.z, o.worldMax.z)};
                if (distance(p, q) < reach) near.push_back(&o);
            }
            if (near.empty()) continue;
            float blocked = 0;
            for (Vec3 d : dirs) {
                Vec3 dir = tangent * d.x + n * d.y + bitangent * d.z;
                float nearest = -1;
                for (const Occluder* po : near) {
                    const Occluder& o = *po;
                    float h = hit(o, origin, dir, reach);
                    if (h >= 0 && (nearest < 0 || h < nearest)) nearest = h;
                }
                if (nearest >= 0) blocked += 1 - nearest / reach;
            }
            float open = 1 - 1.3f * blocked / float(dirs.size());
            m->occlusion[i] = std::clamp(open, std::clamp(settings.floor, 0.0f, 1.0f), 1.0f);
        }
        r->setBakedMesh(std::move(m));
    }
}

}  // namespace tp
