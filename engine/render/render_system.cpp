/*
 * Draws a world through a backend: each render builds a fresh queue from the scene, passes it on
 * with the debug lines and counts the frame. A screenshot takes the same path again through
 * readFrame, using the lines kept from the last render, because frameEnd empties the world's own
 * list. Without a display render returns early, and the backend itself answers readFrame.
 */
#include "engine/render/render_system.h"

#include <stb/stb_image_write.h>

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/debug_draw.h"
#include "engine/core/event_stream.h"
#include "engine/core/log.h"
#include "engine/core/ui_draw_list.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_settings.h"

namespace tp {

// Out-of-range levels take the nearest entry: -1 gives 512 and 9 gives 2048.
int shadowMapSizeForQuality(int level) {
    static const int sizes[] = {512, 1024, 1024, 2048};
    return sizes[std::clamp(level, 0, 3)];
}

int msaaSamplesForQuality(int level) {
    // Multisampling only at the top level: llvmpipe pays for every sample.
    static const int samples[] = {0, 0, 0, 4};
    return samples[std::clamp(level, 0, 3)];
}

// Level 3 has four samples instead, and levels 0 and 1 get neither.
bool edgeFilterForQuality(int level) { return std::clamp(level, 0, 3) == 2; }

RenderSystem::RenderSystem(World& world, std::unique_ptr<RenderBackend> backend)
    : backend_(std::move(backend)), world_(world) {
    // From here on backend_ is never null, so the other methods use it unchecked.
    if (!backend_) backend_ = std::make_unique<NullRenderBackend>();
}

RenderSystem::RenderSystem(World& world) : RenderSystem(world, nullptr) {}

RenderSystem::~RenderSystem() = default;

const char* RenderSystem::backendName() const { return backend_->name(); }
bool RenderSystem::hasDisplay() const { return backend_->hasDisplay(); }

void RenderSystem::render(World& world) {
    if (!backend_->hasDisplay()) return;
    RenderQueue queue;
    queue.build(world, backend_->aspect());
    stats_ = RenderStats{};
    // A copy, so that it outlives the clear in frameEnd.
    lines_ = DebugDraw::lines(world);
    backend_->drawFrame(queue, lines_, stats_, false);
    ++frames_;
}

void RenderSystem::frameEnd(World& world) {
    // Debug lines are per frame, drawn or not.
    DebugDraw::clear(world);
}

void RenderSystem::sceneUnloading(World& world) {
    RenderSettings::reset(world);
    backend_->releaseSceneResources();
}

bool RenderSystem::readFrame(int& w, int& h, std::vector<uint8_t>& rgba, std::string* error) {
    if (backend_->hasDisplay()) {
        RenderQueue queue;
        queue.build(world_, backend_->aspect());
        // Local counters keep stats() describing the last rendered frame, and frames_ stays put
        // too.
        RenderStats s;
        backend_->drawFrame(queue, lines_, s, true);
    }
    return backend_->readFrame(w, h, rgba, error);
}

std::string RenderSystem::screenshot(const std::string& path) {
    if (path.empty()) return "screenshot needs a file name";
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::string error;
    if (!readFrame(w, h, px, &error)) return "cannot take a screenshot: " + error;
    // The stride w * 4 means rows without padding: 400 bytes for 100 pixels.
    if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) return "cannot write " + path;
    EventStream::emit("screenshot", {{"file", path}, {"width", w}, {"height", h}});
    return "";
}

}  // namespace tp
