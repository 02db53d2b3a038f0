// The 32 layers' names.
#include <array>
#include <string_view>

#include "engine/physics/physics.h"

namespace tp {

namespace {
const std::array<std::string_view, 32>& layerNames() {
    static const std::array<std::string_view, 32> names = {
        "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "",
        "Chair", "Leg", "SavePoint", "Ground", "Stone", "", "", "",
        "", "", "", "", "", "", "", "",
        "", "", "", "", "", "", "", ""};
    return names;
}
}  // namespace

int Layers::nameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    const auto& n = layerNames();
    for (int i = 0; i < kCount; ++i)
        if (n[size_t(i)] == name) return i;
    return -1;
}

std::string_view Layers::layerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return layerNames()[size_t(layer)];
}

uint32_t Layers::mask(std::initializer_list<std::string_view> names) {
    uint32_t m = 0;
    for (auto n : names)
        if (int l = nameToLayer(n); l >= 0) m |= 1u << l;
    return m;
}

}  // namespace tp
