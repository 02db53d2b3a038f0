#pragma once
// The 3-D scene behind the front end's panels: an evening sky, a floor, the
// sun, the main camera and a turning stand. With chairs, the seven display
// chairs (types 0 to 6) stand on it, still and without controls; the main
// menu shows one of them.

#include <vector>

#include "engine/core/game_object.h"

namespace tp {
class World;
}

namespace tetrapod {

struct MenuStage {
    tp::GameObject* camera = nullptr;
    tp::GameObject* stand = nullptr;
    std::vector<tp::GameObject*> chairs;  // by chair type

    static constexpr int kDisplayChairs = 7;
    // Where the camera looks from and at in a landscape and a portrait window
    // (the chair beside the panels, or above them).
    static const tp::Vec3 kLandscapeEye, kLandscapeTarget, kPortraitEye, kPortraitTarget;
};

MenuStage buildMenuStage(tp::World& world, bool withChairs);

}  // namespace tetrapod
