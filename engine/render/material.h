#pragma once
// What a surface looks like: a colour, how glossy it is, and an optional
// pattern the shader makes from a few numbers (no image files needed).

#include <string>

#include "engine/render/color.h"

namespace tp {

// Drawn in object space, so a pattern sticks to its object as it moves.
enum class MaterialPattern {
    None,
    WoodGrain,  // rings of patternColor, patternScale lines per metre
    Fabric,     // a fine weave, patternScale threads per metre
    Checker,    // squares of color and patternColor, patternScale cells per metre
    Stripes,    // bands along x, patternScale stripes per metre
};

struct Material {
    std::string name;
    Color color;
    bool unlit = false;  // draws the colour as is (markers, glowing pads)
    float roughness = 0.6f;  // 0 glossy (tight bright highlight) .. 1 matte (none)
    MaterialPattern pattern = MaterialPattern::None;
    Color patternColor{0.5f, 0.5f, 0.5f};
    float patternScale = 1.0f;  // cells or lines per metre
    bool operator==(const Material&) const = default;
};

const char* patternName(MaterialPattern p);

}  // namespace tp
