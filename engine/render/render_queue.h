#pragma once
// The frame's draw data, gathered from the scene independently of any
// graphics API: instances grouped into batches of one mesh and one shading
// kind, so a scene of many objects costs a handful of draw calls. Colour,
// roughness and pattern are per instance and never split a batch.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/color.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_settings.h"

namespace tp {

class World;
class Camera;
class Light;

struct InstanceData {
    float model[16];    // column-major
    float normal[12];   // inverse-transpose of the model's 3x3, as three padded columns
    float color[4];         // linear
    float material[4];      // roughness, pattern, pattern scale, 1 if moving bodies darken it
    float patternColor[4];  // linear
};

// A moving body seen as a sphere, darkening the ambient light of what it nears.
struct ContactOccluder {
    Vec3 centre;
    float radius = 0;
};

struct DrawBatch {
    const Mesh* mesh = nullptr;
    bool unlit = false;
    bool receiveShadows = true;
    bool transparent = false;  // colour alpha below 1: blended after the opaque batches
    int pattern = 0;           // MaterialPattern of every instance: each pattern has its own shading
    float largest = 0;         // biggest instance's radius: small things draw first, hiding the ground behind them
    uint32_t firstInstance = 0, instanceCount = 0;  // into RenderQueue::instances
};

struct UiDrawList;

struct RenderQueue {
    // Contact darkening: at most this many bodies, none bigger than this.
    static constexpr int kMaxOccluders = 16;
    static constexpr float kMaxOccluderRadius = 3.0f;

    std::vector<InstanceData> instances;
    std::vector<DrawBatch> batches;        // scene pass, opaque first
    std::vector<InstanceData> casters;     // shadow pass instances
    std::vector<DrawBatch> casterBatches;  // into casters
    std::vector<ContactOccluder> casterBounds;  // each caster's bounding sphere, as casters
    // Meshes kept alive for the frame (custom meshes may be replaced meanwhile).
    std::vector<std::shared_ptr<const Mesh>> meshes;
    Camera* camera = nullptr;
    Light* sun = nullptr;
    RenderSettings settings;             // the world's, as of this frame
    const UiDrawList* ui = nullptr;      // the world's interface list, drawn last
    // Moving bodies nearest the camera first (renderers without baked occlusion).
    std::vector<ContactOccluder> occluders;
    Vec3 casterMin, casterMax;  // world bounds of the shadow casters
    int objectCount = 0;  // renderers in view

    void clear();
    // Gathers the enabled renderers of `world`: those in the main camera's
    // view for the scene pass, and shadow casters within the shadow distance.
    // A positive `aspect` updates the camera's first (the window's shape).
    void build(World& world, float aspect = 0);
};

}  // namespace tp
