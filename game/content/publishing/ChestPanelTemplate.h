#pragma once
// The chest panel's object as a menu scene makes it: the AdModuleManager with
// a landscape and a portrait layout of the chest (ChestPanel_H, ChestPanel_V),
// both hidden until the manager shows one. Each layout has the chest to tap
// (OpenChestButton, gently rocking faster as the bar fills), the bar
// (ProgressBar/Fill) and the tip (TipRewardPanel with RewardText and OK).

#include <functional>

namespace tp {
class GameObject;
class World;
}

namespace tetrapod::ZRWV::AdModule {
class AdModuleManager;
}

namespace tetrapod {

struct ChestPanelTemplate {
    // Scene values are set by `configure` before the manager starts.
    static tp::GameObject* create(tp::World& world, tp::GameObject* parent = nullptr,
                                  const std::function<void(ZRWV::AdModule::AdModuleManager&)>& configure = {});
};

}  // namespace tetrapod
