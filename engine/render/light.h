#pragma once
// A directional light shining along its object's forward (+z) axis. The first
// enabled light is the sun of the scene and the only one that casts shadows.

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/render/color.h"

namespace tp {

class World;

class Light : public Component {
public:
    Color color{1.0f, 0.96f, 0.88f};
    float intensity = 1.0f;
    bool shadows = true;
    float shadowStrength = 0.8f;  // 1: shadowed surfaces get ambient light only

    Vec3 direction() const;  // world direction the light travels

    ~Light() override;
    void onEnable() override;
    void onDisable() override;
    static void reflect(TypeBuilder<Light>& t);
    // The first enabled light of the current world, or null.
    static Light* sun();  // the current world's
    static Light* sun(World& world);
};

}  // namespace tp
