#pragma once
// The ad facade's object as the first scene makes it: the facade and its two
// confirmation dialogs (the loop dialog and the reward dialog), hidden until
// asked for. It survives scene changes; a second one removes itself.

#include <functional>

namespace tp {
class GameObject;
class World;
}

namespace tetrapod {

class AdEmpty;

struct AdFacadeTemplate {
    // Scene values are set by `configure` before the facade wakes (so
    // deletePlayerPrefs and AdTag take effect at creation).
    static tp::GameObject* create(tp::World& world, const std::function<void(AdEmpty&)>& configure = {});
};

}  // namespace tetrapod
