/*
 * Turns a world's enabled mesh renderers into flat instance arrays, with batches that name ranges
 * in them: one set for the visible scene, one for shadow casters. A first pass culls, measures and
 * groups the renderers; later passes write the groups out, so a batch's instances lie side by
 * side. The same first pass gathers the contact occluders and the world box around the casters.
 * Batches hold raw mesh pointers, and the shared pointers in the meshes list keep those valid for
 * as long as the queue holds them.
 */
#include "engine/render/render_queue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "engine/core/game_object.h"
#include "engine/core/ui_draw_list.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"

namespace tp {

// Batches and the meshes they point to are dropped together. The settings are not reset here;
// build assigns them afresh.
void RenderQueue::clear() {
    instances.clear();
    batches.clear();
    casters.clear();
    casterBatches.clear();
    casterBounds.clear();
    meshes.clear();
    occluders.clear();
    camera = nullptr;
    sun = nullptr;
    ui = nullptr;
    casterMin = casterMax = Vec3{};
    objectCount = 0;
}

namespace {

// Drawn at pose `p` (between the last two fixed steps for bodies) with scale `s`.
void fillInstance(InstanceData& d, const Pose& p, Vec3 s, const Material& mat, bool contact) {
    Mat4 m = Mat4::trs(p.position, p.rotation, s);
    std::copy(std::begin(m.m), std::end(m.m), d.model);
    // Normal matrix: rotation times inverse scale (exact for rotation + scale).
    auto inv = [](float v) { return std::fabs(v) > 1e-8f ? 1.0f / v : 0.0f; };
    Quat r = p.rotation;
    // A scale of 2 along x gives a first column of length 0.5, which keeps normals at right angles
    // to stretched surfaces. An axis scaled to nearly zero gives a zero column instead of an
    // infinite one. Normals change length under any scale but one.
    Vec3 cols[3] = {r * Vec3{inv(s.x), 0, 0}, r * Vec3{0, inv(s.y), 0}, r * Vec3{0, 0, inv(s.z)}};
    for (int i = 0; i < 3; ++i) {
        d.normal[i * 4 + 0] = cols[i].x;
        d.normal[i * 4 + 1] = cols[i].y;
        d.normal[i * 4 + 2] = cols[i].z;
        d.normal[i * 4 + 3] = 0;
    }
    const Color c = mat.color.toLinear(), pc = mat.patternColor.toLinear();
    // The finite test comes first because clamp lets NaN through; such values fall back to 1 here
    // and 0.6 for roughness.
    const float scale = std::isfinite(mat.patternScale) ? std::clamp(mat.patternScale, 0.0f, 1e4f) : 1.0f;
    const float roughness = std::isfinite(mat.roughness) ? std::clamp(mat.roughness, 0.0f, 1.0f) : 0.6f;
    const int pattern = std::clamp(int(mat.pattern), 0, int(MaterialPattern::Stripes));
    const float v[12] = {c.r,       c.g,           c.b,   c.a,
                         roughness, float(pattern), scale, contact ? 1.0f : 0.0f,
                         pc.r,      pc.g,          pc.b,  1};
    std::copy(v, v + 4, d.color);
    std::copy(v + 4, v + 8, d.material);
    std::copy(v + 8, v + 12, d.patternColor);
}

// Radius of the sphere that stands in for a body of these half extents when
// it darkens its surroundings: about its volume's, never its bounding sphere
// (a thin board would darken like a ball).
float occluderRadius(Vec3 half) {
    // Half extents 1, 1 and 0.01 give 1.1 * cbrt(0.01), about 0.24, where the bounding sphere
    // would have 1.41. The floor of 1e-9 keeps a flat body at about 0.001 instead of zero.
    return 1.1f * std::cbrt(std::max(std::fabs(half.x * half.y * half.z), 1e-9f));
}

}  // namespace

void RenderQueue::build(World& world, float aspect) {
    clear();
    camera = Camera::main(world);
    sun = Light::sun(world);
    settings = RenderSettings::of(world);
    ui = &uiDrawList(world);

    // View frustum planes (Gribb-Hartmann, from the clip matrix rows), facing in.
    struct Plane {
        Vec3 n;
        float d;
    };
    Plane planes[6];
    Vec3 eye;
    float shadowReach = settings.shadowDistance;
    if (camera) {
        // Set before the matrix is taken, so culling uses the shape of the picture. An unknown
        // aspect (0) leaves the camera's own value.
        if (aspect > 0) camera->aspect = aspect;
        Mat4 m = camera->viewProjection();
        eye = world.poses().drawnPose(camera->transform()).position;
        auto row = [&](int r) { return std::array<float, 4>{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
        auto r3 = row(3);
        for (int i = 0; i < 3; ++i) {
            auto ri = row(i);
            for (int sgn = 0; sgn < 2; ++sgn) {
                float k = sgn ? -1.0f : 1.0f;
                // A point is inside when -w <= x <= w, that is w + x >= 0 and w - x >= 0, and
                // likewise for y and z: row 3 plus or minus row i, six planes in all.
                Vec3 n{r3[0] + k * ri[0], r3[1] + k * ri[1], r3[2] + k * ri[2]};
                float d = r3[3] + k * ri[3];
                float len = n.length();
                // Unit normals make plane distances world lengths, comparable with a radius. A
                // degenerate row becomes a plane that rejects nothing.
                planes[i * 2 + sgn] = len > 0 ? Plane{n / len, d / len} : Plane{{0, 0, 0}, 1};
            }
        }
    }
    // A sphere is dropped only when wholly behind one plane: at distance -2 with radius 3 it
    // stays. Without a camera the planes are never filled in, so the early return must come first.
    auto inView = [&](Vec3 c, float radius) {
        if (!camera) return true;
        for (const Plane& p : planes)
            if (p.n.dot(c) + p.d < -radius) return false;
        return true;
    };

    // Renderers share a batch when all five members match; colour and roughness may differ, being
    // stored per instance. The default comparison goes in declaration order.
    struct Key {
        bool transparent;  // first member: opaque batches sort first
        const Mesh* mesh;
        bool unlit, receive;
        int pattern;
        auto operator<=>(const Key&) const = default;
    };
    using Drawn = std::pair<const MeshRenderer*, Pose>;
    std::map<Key, std::vector<Drawn>> groups;
    std::map<Key, float> largest;
    std::vector<std::pair<float, ContactOccluder>> near;  // by distance from the eye
    std::map<const Mesh*, std::vector<std::pair<Drawn, ContactOccluder>>> casterGroups;
    const PoseHistory& poses = world.poses();
    std::map<const Mesh*, std::shared_ptr<const Mesh>> keep;
    std::map<const Mesh*, std::pair<Vec3, Vec3>> boundsOf;  // local bounds, once per mesh and frame
    bool anyCaster = false;
    for (const MeshRenderer* r : MeshRenderer::enabledRenderers(world)) {
        if (!r->mesh() || r->mesh()->indices.empty()) continue;
        const Mesh* m = r->mesh().get();
        const Material& mat = r->material();
        if (mat.color.a <= 0) continue;
        auto [bit, fresh] = boundsOf.try_emplace(m);
        if (fresh) m->bounds(bit->second.first, bit->second.second);
        Vec3 lo = bit->second.first, hi = bit->second.second;
        Pose pose = poses.drawnPose(r->transform());
        Vec3 s = r->transform().lossyScale();
        Mat4 w = Mat4::trs(pose.position, pose.rotation, s);
        float maxScale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        Vec3 centre = w.transformPoint((lo + hi) * 0.5f);
        // Half the box diagonal times the largest scale covers the box at any rotation: half
        // extents 1, 2, 2 scaled by (1, 2, 1) give 3 * 2 = 6.
        float radius = ((hi - lo) * 0.5f).length() * maxScale;

        bool visible = inView(centre, radius);
        // Casters off screen still throw shadows into view, within the shadow distance.
        bool caster = r->castShadows && !mat.unlit && mat.color.a >= 1 &&
                      (!camera || distance(centre, eye) - radius < shadowReach);
        // An object behind the camera can pass as a caster alone; it then joins the caster lists
        // but not the visible groups.
        if (!visible && !caster) continue;
        keep.emplace(m, r->mesh());
        if (visible) {
            // Pattern and shadow receiving are neutralised for unlit materials, so those
            // differences don't split their batches.
            const int pattern = mat.unlit ? 0 : std::clamp(int(mat.pattern), 0, int(MaterialPattern::Stripes));
            Key key{mat.color.a < 1, m, mat.unlit, r->receiveShadows && !mat.unlit, pattern};
            groups[key].push_back({r, pose});
            float& big = largest[key];
            big = std::max(big, radius);
            ++objectCount;
        }
        // Static geometry has its occlusion baked; what is left moves (or may).
        if (caster && r->contactShadows && m->occlusion.empty() && r->primitive() != Primitive::Plane &&
            radius < kMaxOccluderRadius) {
            Vec3 half = (hi - lo) * 0.5f;
            float ro = occluderRadius({half.x * std::fabs(s.x), half.y * std::fabs(s.y), half.z * std::fabs(s.z)});
            near.push_back({camera ? distance(centre, eye) : 0.0f, ContactOccluder{centre, ro}});
        }
        if (caster) {
            casterGroups[m].push_back({{r, pose}, ContactOccluder{centre, radius}});
            // World bounds from the transformed local box corners.
            for (int i = 0; i < 8; ++i) {
                // The bits of i choose the corner: 5 takes high x, low y, high z.
                Vec3 p = w.transformPoint({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
                // The first corner seeds the box; growing it from zero would stretch it to the
                // world origin.
                if (!anyCaster) {
                    casterMin = casterMax = p;
                    anyCaster = true;
                }
                casterMin = {std::min(casterMin.x, p.x), std::min(casterMin.y, p.y), std::min(casterMin.z, p.z)};
                casterMax = {std::max(casterMax.x, p.x), std::max(casterMax.y, p.y), std::max(casterMax.z, p.z)};
            }
        }
    }
    for (auto& [m, ptr] : keep) meshes.push_back(ptr);
    std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Sorted by distance, so the nearest ones survive the limit.
    for (size_t i = 0; i < near.size() && i < size_t(kMaxOccluders); ++i) occluders.push_back(near[i].second);

    for (auto& [key, list] : groups) {
        // The start index is read before the instances are added: with 3 stored and a group of 2,
        // the batch covers 3 and 4.
        DrawBatch b{key.mesh, key.unlit, key.receive, key.transparent, key.pattern, largest[key], uint32_t(instances.size()),
                    uint32_t(list.size())};
        for (const auto& [r, pose] : list) {
            instances.emplace_back();
            fillInstance(instances.back(), pose, r->transform().lossyScale(), r->material(), !key.unlit);
        }
        batches.push_back(b);
    }
    // Opaque batches small to large: the big ground comes last, so the depth
    // test skips shading it under everything that stands on it.
    auto firstSeeThrough = std::find_if(batches.begin(), batches.end(), [](const DrawBatch& b) { return b.transparent; });
    // Key order already put see-through batches last, so only the range before them is sorted.
    // Moving a batch is harmless because it carries its own start index.
    std::stable_sort(batches.begin(), firstSeeThrough,
                     [](const DrawBatch& a, const DrawBatch& b) { return a.largest < b.largest; });
    for (auto& [m, list] : casterGroups) {
        // Casters are grouped by mesh alone, whatever their materials, so one mesh gives one
        // shadow batch.
        DrawBatch b{m, false, true, false, 0, 0, uint32_t(casters.size()), uint32_t(list.size())};
        for (const auto& [drawn, sphere] : list) {
            casters.emplace_back();
            fillInstance(casters.back(), drawn.second, drawn.first->transform().lossyScale(), drawn.first->material(),
                         false);
            // Pushed in step with casters, so one index serves both arrays.
            casterBounds.push_back(sphere);
        }
        casterBatches.push_back(b);
    }
}

}  // namespace tp
