#pragma once
// The seam between the interface widgets and the renderer: the widget system
// fills one draw list per frame (screen pixels, origin top-left, y down) and
// the renderer draws it over the 3D scene. Textures (glyph atlas pages,
// images) are made on the CPU; the renderer uploads one again whenever its
// version changes.

#include <atomic>
#include <cstdint>
#include <vector>

namespace tp {

struct UiVertex {
    float x = 0, y = 0;  // pixels
    float u = 0, v = 0;  // texture coordinates 0..1
    uint32_t rgba = 0xffffffffu;  // 0xRRGGBBAA, multiplies the texture
};

struct UiTexture {
    int width = 0, height = 0;
    bool alphaOnly = true;        // one byte per pixel (glyphs) or four (RGBA)
    std::vector<uint8_t> pixels;
    uint64_t version = 0;         // bump after changing pixels
    // Unique per texture made: tells a new texture from a freed one that had its address.
    uint64_t serial = nextSerial();
    static uint64_t nextSerial() {
        static std::atomic<uint64_t> n{0};
        return ++n;
    }
};

struct UiDrawCommand {
    const UiTexture* texture = nullptr;  // null: solid colour
    uint32_t firstIndex = 0, indexCount = 0;
    int clipX = 0, clipY = 0, clipW = -1, clipH = -1;  // clipW < 0: no clipping
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;  // triangles
    std::vector<UiDrawCommand> commands;
    int screenWidth = 1280, screenHeight = 720;
    void clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

class World;

// The frame's list: filled by the widget system after lateUpdate, drawn by the
// renderer. One per world; the plain call reads the current world's.
UiDrawList& uiDrawList();
UiDrawList& uiDrawList(World& world);

}  // namespace tp
