#pragma once
// Scene-wide look: sky (clear) colour and the ambient light, which blends from
// the ground colour (facing down) to the sky colour (facing up). Reset to the
// defaults when a scene loads.

#include "engine/render/color.h"

namespace tp {

class World;

struct RenderSettings {
    Color skyColor = Color::hex(0x8fb8de);
    Color ambientSky = Color(0.42f, 0.46f, 0.52f);
    Color ambientGround = Color(0.22f, 0.20f, 0.18f);
    // Shadows cover this far from the camera.
    float shadowDistance = 40.0f;

    // One per world; current() is the current world's.
    static RenderSettings& current();
    static RenderSettings& of(World& world);
    static void reset(World& world) { of(world) = RenderSettings{}; }
};

}  // namespace tp
