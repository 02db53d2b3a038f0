#pragma once
// Debug lines in world space, collected during a frame and drawn over the scene
// by the renderer (physics collider outlines, joint frames). Cleared after
// each rendered frame. One list per world; the plain calls use the current world.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace tp {

struct DebugLine {
    Vec3 a, b;
    uint32_t rgba = 0xffffffffu;  // 0xRRGGBBAA
};

class World;

class DebugDraw {
public:
    static void line(Vec3 a, Vec3 b, uint32_t rgba = 0xffffffffu);
    static const std::vector<DebugLine>& lines();
    static void clear();
    static const std::vector<DebugLine>& lines(World& world);
    static void clear(World& world);
};

}  // namespace tp
