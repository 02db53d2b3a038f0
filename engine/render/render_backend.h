#pragma once
// Internal: what the render system asks of a graphics backend.

#include <string>
#include <vector>

#include "engine/core/debug_draw.h"
#include "engine/render/render_queue.h"
#include "engine/render/render_system.h"

namespace tp {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;
    virtual bool hasDisplay() const = 0;
    // Width / height of what is drawn (0: unknown).
    virtual float aspect() const { return 0; }
    // Draws the queue, then the debug lines and the interface list; fills
    // stats. To the window, or (offscreen) into a target readFrame can read.
    virtual void drawFrame(const RenderQueue& queue, const std::vector<DebugLine>& lines, RenderStats& stats,
                           bool offscreen) = 0;
    // Pixels of the last offscreen frame, rows top to bottom.
    virtual bool readFrame(int& w, int& h, std::vector<uint8_t>& rgba, std::string* error) = 0;
    // Drops cached GPU copies of scene meshes and textures (scene change).
    virtual void releaseSceneResources() {}
};

// Draws nothing; used headless.
class NullRenderBackend : public RenderBackend {
public:
    const char* name() const override { return "null"; }
    bool hasDisplay() const override { return false; }
    void drawFrame(const RenderQueue&, const std::vector<DebugLine>&, RenderStats&, bool) override {}
    bool readFrame(int&, int&, std::vector<uint8_t>&, std::string* error) override {
        if (error) *error = "no display: running headless without OpenGL, nothing is rendered";
        return false;
    }
};

}  // namespace tp
