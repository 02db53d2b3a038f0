#include "engine/render/render_queue.h"

#include <algorithm>
#include <map>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

namespace tp {

void RenderQueue::clear() {
    instances.clear();
    batches.clear();
    casters.clear();
    casterBatches.clear();
    meshes.clear();
    camera = nullptr;
    sun = nullptr;
    casterMin = casterMax = Vec3{};
    objectCount = 0;
}

namespace {

void fillInstance(InstanceData& d, const Transform& t, const Color& c) {
    Mat4 m = t.localToWorld();
    std::copy(std::begin(m.m), std::end(m.m), d.model);
    // Normal matrix: rotation times inverse scale (exact for rotation + scale).
    Vec3 s = t.lossyScale();
    auto inv = [](float v) { return std::fabs(v) > 1e-8f ? 1.0f / v : 0.0f; };
    Quat r = t.rotation();
    Vec3 cols[3] = {r * Vec3{inv(s.x), 0, 0}, r * Vec3{0, inv(s.y), 0}, r * Vec3{0, 0, inv(s.z)}};
    for (int i = 0; i < 3; ++i) {
        d.normal[i * 4 + 0] = cols[i].x;
        d.normal[i * 4 + 1] = cols[i].y;
        d.normal[i * 4 + 2] = cols[i].z;
        d.normal[i * 4 + 3] = 0;
    }
    d.color[0] = c.r;
    d.color[1] = c.g;
    d.color[2] = c.b;
    d.color[3] = c.a;
}

}  // namespace

void RenderQueue::build(World& world) {
    clear();
    camera = Camera::main();
    sun = Light::sun();

    struct Key {
        bool transparent;  // first member: opaque batches sort first
        const Mesh* mesh;
        bool unlit, receive;
        auto operator<=>(const Key&) const = default;
    };
    std::map<Key, std::vector<const MeshRenderer*>> groups;
    std::map<const Mesh*, std::vector<const MeshRenderer*>> casterGroups;
    std::map<const Mesh*, std::shared_ptr<const Mesh>> keep;
    bool anyCaster = false;
    for (const MeshRenderer* r : MeshRenderer::enabledRenderers()) {
        if (&r->gameObject().world() != &world || !r->mesh() || r->mesh()->indices.empty()) continue;
        const Mesh* m = r->mesh().get();
        keep.emplace(m, r->mesh());
        const Material& mat = r->material();
        if (mat.color.a <= 0) continue;
        groups[{mat.color.a < 1, m, mat.unlit, r->receiveShadows && !mat.unlit}].push_back(r);
        ++objectCount;
        if (r->castShadows && !mat.unlit && mat.color.a >= 1) {
            casterGroups[m].push_back(r);
            // World bounds from the transformed local box corners.
            Vec3 lo, hi;
            m->bounds(lo, hi);
            Mat4 w = r->transform().localToWorld();
            for (int i = 0; i < 8; ++i) {
                Vec3 p = w.transformPoint({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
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

    for (auto& [key, list] : groups) {
        DrawBatch b{key.mesh, key.unlit, key.receive, key.transparent, uint32_t(instances.size()),
                    uint32_t(list.size())};
        for (const MeshRenderer* r : list) {
            instances.emplace_back();
            fillInstance(instances.back(), r->transform(), r->material().color);
        }
        batches.push_back(b);
    }
    for (auto& [m, list] : casterGroups) {
        DrawBatch b{m, false, true, false, uint32_t(casters.size()), uint32_t(list.size())};
        for (const MeshRenderer* r : list) {
            casters.emplace_back();
            fillInstance(casters.back(), r->transform(), r->material().color);
        }
        casterBatches.push_back(b);
    }
}

}  // namespace tp
