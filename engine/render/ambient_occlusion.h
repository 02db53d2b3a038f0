#pragma once
// Ambient occlusion baked into static geometry when a scene is built, so
// objects visibly stand on the ground: the ground darkens around every block,
// wall and ramp on it. Each plane gets its own copy of its mesh, cut finer
// where other geometry is near, with a per-vertex occlusion value; the other
// renderers keep their shared meshes (so blocks still draw as one batch) and
// stop darkening their surroundings at run time, which moving bodies do
// (see RenderQueue::occluders).

#include <vector>

namespace tp {

class MeshRenderer;

struct OcclusionBake {
    float reach = 1.2f;     // metres: geometry farther than this does not darken
    int rays = 32;          // per vertex
    float spacing = 0.25f;  // metres between vertices near other geometry
    float coarse = 2.0f;    // metres between vertices elsewhere
    float floor = 0.25f;    // the darkest a vertex gets
};

// Bakes the renderers, which occlude each other, in place. Renderers that
// are disabled or have no mesh are left as they are.
void bakeAmbientOcclusion(const std::vector<MeshRenderer*>& renderers, const OcclusionBake& settings = {});

}  // namespace tp
