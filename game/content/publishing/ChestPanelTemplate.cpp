#include "game/content/publishing/ChestPanelTemplate.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/animation_player.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/publishing/PublishingWidgets.h"
#include "game/publishing/AdModuleManager.h"
#include "game/publishing/ChestPanel.h"

namespace tetrapod {

namespace {

using publishing::addBacking;
using publishing::addButton;
using publishing::addText;
using ZRWV::AdModule::AdModuleManager;
using ZRWV::AdModule::ChestPanel;

constexpr tp::UiColor kDim{0, 0, 0, 0.6f};
constexpr tp::UiColor kWood{0.55f, 0.33f, 0.16f, 1};
constexpr tp::UiColor kLid{0.45f, 0.26f, 0.12f, 1};
constexpr tp::UiColor kGold{0.96f, 0.78f, 0.25f, 1};
constexpr tp::UiColor kBarBack{0.16f, 0.18f, 0.22f, 1};
constexpr tp::UiColor kBarFill{0.98f, 0.72f, 0.18f, 1};
constexpr tp::UiColor kTipBacking{0.1f, 0.13f, 0.2f, 1};
constexpr tp::UiColor kBox{0.06f, 0.08f, 0.12f, 1};

// Where a layout puts its pieces, in its canvas's units.
struct Layout {
    const char* name;
    const char* canvasName;
    tp::UiVec2 reference;    // the canvas's reference resolution
    tp::UiVec2 box;          // the panel's backing
    float titleY;   // tops of the title, the bar and the hint
    float chestDy;  // the chest's centre below the box's
    float barY, hintY;
    float barWidth;
};

constexpr Layout kLandscape{"ChestPanel_H", "CanvasH", {1280, 720}, {820, 560}, 40, -20, 400, 450, 560};
constexpr Layout kPortrait{"ChestPanel_V", "CanvasV", {720, 1280}, {640, 900}, 70, -80, 560, 620, 500};

// The chest: a wooden body with a band and a gold lock under a darker lid;
// the whole of it is the button the player taps.
tp::Button& addChest(tp::GameObject& box, float dy) {
    // Anchored at its centre, so it rocks about it.
    tp::Image& body = addBacking(box, "OpenChestButton", {0.5f, 0.5f}, {0, dy}, {260, 190}, kWood);
    tp::GameObject& chest = body.gameObject();
    auto* button = chest.addComponent<tp::Button>();
    addBacking(chest, "Lid", {0.5f, 0}, {0, 0}, {280, 70}, kLid).raycastTarget = false;
    addBacking(chest, "Band", {0.5f, 0}, {0, 70}, {260, 14}, kGold).raycastTarget = false;
    addBacking(chest, "Lock", {0.5f, 0}, {0, 52}, {44, 56}, kGold).raycastTarget = false;
    // Rocks in a loop; the panel speeds it up as the bar fills.
    auto* anim = chest.addComponent<tp::AnimationPlayer>();
    tp::AnimClip rock;
    rock.name = "rock";
    rock.end = tp::AnimEnd::Loop;
    rock.scale({{0, {1, 1}}, {0.15f, {1.05f, 0.95f}}, {0.3f, {0.97f, 1.03f}}, {0.45f, {1, 1}}, {0.9f, {1, 1}}});
    anim->clips.push_back(rock);
    return *button;
}

tp::GameObject& addTip(tp::GameObject& box, float dy, ChestPanel& panel) {
    // Over the chest, clear of the bar below it.
    tp::GameObject& tip =
        addBacking(box, "TipRewardPanel", {0.5f, 0.5f}, {0, dy}, {560, 280}, kTipBacking).gameObject();
    tp::Text& text = addText(tip, "RewardText", "获得奖励", 36, {0.5f, 0}, {0, 36}, {520, 110});
    text.color = tp::UiColor(1, 0.9f, 0.5f);
    panel.okButton = &addButton(tip, "OK", "确定", {0.5f, 1}, {0, -36}, {220, 76});
    tip.setActive(false);
    return tip;
}

ChestPanel& addLayout(tp::GameObject& root, const Layout& l) {
    tp::World& world = root.world();
    tp::GameObject* canvasObj = world.createObject(l.canvasName, &root);
    auto* canvas = canvasObj->addComponent<tp::Canvas>();
    canvas->referenceResolution = l.reference;
    canvas->sortingOrder = 40;  // over the menus, under the ad facade's dialogs
    tp::rectOf(*canvasObj);

    tp::GameObject* panelObj = world.createObject(l.name, canvasObj);
    tp::rectOf(*panelObj).stretch();
    panelObj->addComponent<tp::Image>()->color = kDim;  // catches taps beside the box
    auto* panel = panelObj->addComponent<ChestPanel>();

    tp::GameObject& box = addBacking(*panelObj, "Box", {0.5f, 0.5f}, {0, 0}, l.box, kBox).gameObject();
    addText(box, "Title", "宝箱", 48, {0.5f, 0}, {0, l.titleY}, {l.box.x - 40, 70}).color = kGold;
    tp::Button& chest = addChest(box, l.chestDy);
    panel->openChestButton = &chest;
    panel->chestAnim = chest.gameObject().getComponent<tp::AnimationPlayer>();

    tp::Image& back = addBacking(box, "ProgressBar", {0.5f, 0}, {0, l.barY}, {l.barWidth, 34}, kBarBack);
    back.raycastTarget = false;
    tp::Image& fill = addBacking(back.gameObject(), "Fill", {0.5f, 0.5f}, {0, 0}, {l.barWidth - 8, 26}, kBarFill);
    fill.type = tp::ImageType::Filled;
    fill.fillMethod = tp::FillMethod::Horizontal;
    fill.setFillAmount(0);
    fill.raycastTarget = false;
    panel->progressBar = &fill;
    addText(box, "Hint", "连续点击宝箱，打开它", 30, {0.5f, 0}, {0, l.hintY}, {l.box.x - 40, 50});

    panel->TipRewardPanel = &addTip(box, l.chestDy, *panel);
    panelObj->setActive(false);
    return *panel;
}

}  // namespace

tp::GameObject* ChestPanelTemplate::create(tp::World& world, tp::GameObject* parent,
                                           const std::function<void(AdModuleManager&)>& configure) {
    return world.instantiate(
        [&](tp::GameObject& root) {
            auto* manager = root.addComponent<AdModuleManager>();
            manager->chestPanel_H = &addLayout(root, kLandscape);
            manager->chestPanel_V = &addLayout(root, kPortrait);
            if (configure) configure(*manager);
        },
        AdModuleManager::kObjectName, parent);
}

}  // namespace tetrapod
