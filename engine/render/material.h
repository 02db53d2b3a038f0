#pragma once
// What a surface looks like: a colour and how light falls on it.

#include <string>

#include "engine/render/color.h"

namespace tp {

struct Material {
    std::string name;
    Color color;
    bool unlit = false;  // draws the colour as is (markers, glowing pads)
    bool operator==(const Material&) const = default;
};

}  // namespace tp
