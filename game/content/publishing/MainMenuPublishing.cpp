#include "game/content/publishing/MainMenuPublishing.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/content/publishing/ChestPanelTemplate.h"
#include "game/content/publishing/PublishingWidgets.h"
#include "game/menu/MainMenuControl.h"
#include "game/publishing/ADButton.h"
#include "game/publishing/AdEmpty.h"
#include "game/publishing/AdModuleManager.h"
#include "game/publishing/ExtraInfoModule.h"
#include "game/publishing/plat.h"

namespace tetrapod {

namespace {

using ZRWV::AdModule::AdModuleManager;

constexpr tp::UiColor kCover{0.02f, 0.03f, 0.05f, 0.6f};
constexpr tp::UiColor kPadlock{0.96f, 0.78f, 0.25f, 1};

// A dark cover over the level button with a padlock at its right; the whole
// cover is the button that offers the video.
tp::GameObject& addOverlay(tp::GameObject& levelButton) {
    tp::World& world = levelButton.world();
    tp::GameObject* cover = world.createObject("ADButton", &levelButton);
    cover->addComponent<tp::Image>()->color = kCover;
    tp::rectOf(*cover).stretch();
    cover->addComponent<tp::Button>();
    tp::GameObject& lock = publishing::addBacking(*cover, "Padlock", {1, 0.5f}, {-22, 10}, {34, 28}, kPadlock)
                               .gameObject();
    lock.getComponent<tp::Image>()->raycastTarget = false;
    // The shackle: two posts and a bar over the body.
    const struct {
        const char* name;
        tp::UiVec2 position, size;
    } shackle[] = {{"ShackleLeft", {-11, -24}, {6, 20}}, {"ShackleRight", {11, -24}, {6, 20}},
                   {"ShackleTop", {0, -32}, {28, 6}}};
    for (auto& s : shackle)
        publishing::addBacking(lock, s.name, {0.5f, 0.5f}, s.position, s.size, kPadlock).raycastTarget = false;
    auto* unlock = cover->addComponent<ADButton>();
    unlock->adKeyType = AdKeyType::ParentName;
    return *cover;
}

}  // namespace

void addMainMenuPublishing(tp::World& world, MainMenuControl& menu) {
    menu.ADButtons.clear();
    for (auto& ref : menu.levelButtons)
        if (tp::Button* b = ref.get()) menu.ADButtons.push_back(&addOverlay(b->gameObject()));

    // The privacy lists and the store's page, in the top right corner above
    // the title (both layouts keep it clear).
    if (tp::GameObject* slot = menu.overlaySlot.get()) {
        tp::Button& privacy = publishing::addButton(*slot, "Privacy", "隐私  Privacy", {1, 0}, {-24, 20}, {330, 60},
                                                    publishing::kQuietButtonColor);
        privacy.onClick.addListener([] {
            if (ExtraInfoModule* m = ExtraInfoModule::Instance()) m->ShowExtraInfoPanel();
        });
        // The store's page of more games, which only TANVEY builds offer.
        tp::Button& more = publishing::addButton(*slot, "MoreGames", "更多游戏  More games", {1, 0}, {-370, 20},
                                                 {330, 60}, publishing::kQuietButtonColor);
        more.gameObject().addComponent<plat>();
        more.onClick.addListener([] {
            if (AdEmpty* ad = AdEmpty::Instance) ad->ADShowMoreExciting();
        });
    }

    // The chest: offered whenever the level panel opens while the host has
    // ads on, at most every five minutes.
    ChestPanelTemplate::create(world, nullptr, [](AdModuleManager& m) {
        m.activeByEnableAD = true;
        m.showChestHaveCD = true;
    });

    MainMenuControl::publishing.ADShowNative = [](int apply) {
        if (AdEmpty::Instance) AdEmpty::Instance->ADShowNative(apply != 0);
    };
    MainMenuControl::publishing.AddChestPanelReward = [](std::vector<tp::Ref<tp::GameObject>>& overlays,
                                                         const std::string& text) {
        std::vector<ADButton*> locks;
        for (auto& o : overlays)
            if (tp::GameObject* obj = o.get())
                if (ADButton* b = obj->getComponent<ADButton>()) locks.push_back(b);
        AdModuleManager::Instance().AddChestPanelReward(locks, text);
    };
    MainMenuControl::publishing.ShowChestPanel = [](float delay) { AdModuleManager::Instance().ShowChestPanel(delay); };
}

}  // namespace tetrapod
