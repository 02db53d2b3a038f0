#pragma once
// The renderer as a world system: each frame it gathers the enabled
// MeshRenderers, the sun Light and the main Camera, draws the lit scene with a
// shadow map, then the debug lines and the interface draw list on top. With no
// window (headless) a null backend draws nothing and the components still
// work; screenshots then fail with a clear error.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/debug_draw.h"
#include "engine/core/world.h"

namespace tp {

struct RenderStats {
    int drawCalls = 0;     // every glDraw* of the last frame (shadow, scene, lines, interface)
    int sceneBatches = 0;  // instanced scene draws (one per mesh and shading kind)
    int objects = 0;       // mesh renderers drawn
    int triangles = 0;
    int shadowMapSize = 0;  // 0: no shadow pass ran
    int msaaSamples = 0;
    bool edgeFilter = false;  // the post-process edge smoothing ran
    int width = 0, height = 0;
    // Held by the renderer's own frame-sized and shadow targets after the
    // frame (not the window's buffers): with a software GL all of it is
    // ordinary memory.
    size_t targetBytes = 0;
};

// Shadow map edge, multisampling and the post-process edge filter (used
// where there is no multisampling) per quality level 0..3; docs/rendering.md
// lists everything a level turns on.
int shadowMapSizeForQuality(int level);
int msaaSamplesForQuality(int level);
bool edgeFilterForQuality(int level);

class RenderBackend;

class RenderSystem : public System {
public:
    // With the null backend.
    explicit RenderSystem(World& world);
    // A null backend pointer gives the null backend.
    RenderSystem(World& world, std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;

    // "opengl", "opengl-es" or "null".
    const char* backendName() const;
    bool hasDisplay() const;
    const RenderStats& stats() const { return stats_; }
    uint64_t framesRendered() const { return frames_; }

    // Pixels of the current frame, rows top to bottom, RGBA: the scene as it
    // stands, with the last frame's debug lines and interface list, drawn
    // again offscreen (the window's own buffer is gone once shown). False
    // with a reason when there is no display.
    bool readFrame(int& width, int& height, std::vector<uint8_t>& rgba, std::string* error = nullptr);
    // Writes the current frame as a PNG; returns "" or an error text. Emits the
    // event "screenshot" on success.
    std::string screenshot(const std::string& path);

    void render(World& world) override;
    void frameEnd(World& world) override;
    void sceneUnloading(World& world) override;

private:
    std::unique_ptr<RenderBackend> backend_;
    World& world_;
    RenderStats stats_;
    std::vector<DebugLine> lines_;  // the last frame's, for redrawing
    uint64_t frames_ = 0;
};

}  // namespace tp
