#pragma once
// Scene-wide look, so each scene can have its own mood: the sky (a gradient
// from the horizon to the zenith with the sun's disc in it), distance fog
// that blends the far ground into the horizon colour, and the ambient light,
// which blends from the ground colour (facing down) to the sky colour (facing
// up). Colours are given as seen (sRGB, like hex codes); the renderer lights
// in linear space. Reset to the defaults when a scene loads.

#include "engine/render/color.h"

namespace tp {

class World;

struct RenderSettings {
    Color skyColor = Color::hex(0x5f95d0);      // zenith
    Color horizonColor = Color::hex(0xcfe0ec);  // also the fog colour
    Color ambientSky = Color(0.50f, 0.56f, 0.66f);
    Color ambientGround = Color(0.34f, 0.31f, 0.28f);
    // Fog starts this far from the camera and hides everything beyond fogEnd.
    float fogStart = 25.0f;
    float fogEnd = 140.0f;
    float sunDiscDegrees = 0.9f;  // angular radius of the drawn sun; 0 draws none
    float exposure = 1.0f;        // scales the light before the filmic curve
    // Shadows cover this far from the camera.
    float shadowDistance = 40.0f;

    // One per world; current() is the current world's.
    static RenderSettings& current();
    static RenderSettings& of(World& world);
    static void reset(World& world) { of(world) = RenderSettings{}; }
};

}  // namespace tp
