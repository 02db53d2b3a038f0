/*
 * Builds the privacy panel's tree: the module on the root and, under one canvas, two hidden
 * full-screen layers, a menu of lists and a scrolling reader. addPanel() makes the frame both
 * share, and each builder then fills the box it returns. The builders store the close buttons, the
 * text and the scrollbar in the module as they go. The three list buttons get just a name and a
 * caption here, while the policy button is wired on the spot.
 */
#include "game/content/publishing/ExtraInfoTemplate.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "game/content/publishing/FitCanvas.h"
#include "game/content/publishing/PublishingWidgets.h"
#include "game/publishing/AdEmpty.h"
#include "game/publishing/ExtraInfoModule.h"
#include "game/publishing/ScrollingText.h"

namespace tetrapod {

namespace {

using publishing::addBacking;
using publishing::addButton;
using publishing::addText;

constexpr tp::UiColor kDim{0, 0, 0, 0.6f};
constexpr tp::UiColor kPanel{0.06f, 0.08f, 0.12f, 1};
constexpr tp::UiColor kPage{0.1f, 0.12f, 0.17f, 1};
constexpr tp::UiColor kTitle{0.96f, 0.78f, 0.25f, 1};
// The reader's page and scrollbar are sized from this box, so changing it moves them too; the list
// menu's rows use fixed positions and widths.
constexpr tp::UiVec2 kBox{900, 640};

// A full-screen dim layer with the panel's box; returns the box.
tp::GameObject& addPanel(tp::GameObject& canvas, const char* name, const char* title) {
    tp::GameObject* panel = canvas.world().createObject(name, &canvas);
    tp::rectOf(*panel).stretch();
    panel->addComponent<tp::Image>()->color = kDim;  // catches taps beside the box
    tp::GameObject& box = addBacking(*panel, "Box", {0.5f, 0.5f}, {0, 0}, kBox, kPanel).gameObject();
    addText(box, "Title", title, 40, {0.5f, 0}, {0, 24}, {kBox.x - 40, 60}).color = kTitle;
    // The outer layer is switched off, not the box, so showing the panel means activating the
    // layer. Callers add their widgets to the box while it is still hidden.
    panel->setActive(false);
    return box;
}

void buildListMenu(tp::GameObject& canvas, ExtraInfoModule& module) {
    tp::GameObject& box = addPanel(canvas, "ExtraInfoPanel", "隐私信息  Privacy");
    const struct {
        const char* name;
        const char* label;
    } lists[] = {{"btnPermissionList", "权限清单  Permissions"},
                 {"btnPersonalInfo", "个人信息收集  Information kept"},
                 {"btnInfoList", "第三方共享清单  Shared with others"}};
    // Rows are 76 high at a step of 96, leaving gaps of 20. The lists start at 120, 216 and 312
    // and the policy button at 408, ending at 484, clear of the close button, whose top is at 640
    // - 28 - 64 = 548.
    float y = 120;
    for (auto& l : lists) {
        addButton(box, l.name, l.label, {0.5f, 0}, {0, y}, {700, 76});
        y += 96;
    }
    tp::Button& policy = addButton(box, "btnPrivacyPolicy", "隐私政策  Privacy policy", {0.5f, 0}, {0, y}, {640, 76});
    // The facade is looked up at the click rather than captured, so the button does nothing while
    // there is no instance.
    policy.onClick.addListener([] {
        if (AdEmpty* ad = AdEmpty::Instance) ad->YinSiZhengCe();
    });
    module.btnCloseExtraInfoPanel =
        &addButton(box, "btnClose", "关闭  Close", {0.5f, 1}, {0, -28}, {260, 64}, publishing::kQuietButtonColor);
}

void buildReader(tp::GameObject& canvas, ExtraInfoModule& module) {
    tp::World& world = canvas.world();
    tp::GameObject& box = addPanel(canvas, "ShowInfoPanel", "");
    // With a 900 by 640 box the page is 800 by 500. The shift of 14 to the left makes room for the
    // scrollbar: the page ends 386 right of the centre and the 18-wide bar, centred at 410, begins
    // at 401.
    tp::GameObject& page = addBacking(box, "Page", {0.5f, 0}, {-14, 28}, {kBox.x - 100, kBox.y - 140}, kPage)
                               .gameObject();
    tp::GameObject* viewport = world.createObject("Viewport", &page);
    tp::rectOf(*viewport).stretch(24, 20, 24, 20);
    // Clips the text to the viewport, so long content scrolls inside the page's margins instead of
    // running over the box.
    viewport->addComponent<tp::RectMask>();
    tp::GameObject* content = world.createObject("Content", viewport);
    tp::rectOf(*content).stretch();
    auto* text = content->addComponent<tp::Text>();
    text->fontSize = 26;
    text->lineSpacing = 1.15f;
    text->raycastTarget = false;
    module.txtContent = text;

    tp::Image& track = addBacking(box, "Scrollbar", {0.5f, 0}, {(kBox.x - 100) / 2 + 10, 28}, {18, kBox.y - 140},
                                  tp::UiColor(0.16f, 0.18f, 0.22f, 1));
    auto* bar = track.gameObject().addComponent<tp::Scrollbar>();
    // The zero size is only a placeholder, as stretch() below fits the handle to the track.
    tp::GameObject& handle = addBacking(track.gameObject(), "Handle", {0.5f, 0.5f}, {0, 0}, {0, 0},
                                        tp::UiColor(0.55f, 0.6f, 0.7f, 1))
                                 .gameObject();
    tp::rectOf(handle).stretch();
    bar->handleRect = &tp::rectOf(handle);
    bar->setValue(1);
    bar->setSize(1);
    module.sbContentScrollbar = bar;

    // Added once the text, viewport and bar exist, since it is handed pointers to all three. Only
    // the bar is also stored in the module along with the text; the viewport is known to this
    // component alone.
    auto* scrolling = box.addComponent<ScrollingText>();
    scrolling->content = text;
    scrolling->viewport = viewport->getComponent<tp::RectTransform>();
    scrolling->bar = bar;

    module.btnCloseShowInfoPanel =
        &addButton(box, "btnBack", "返回  Back", {0.5f, 1}, {0, -28}, {260, 64}, publishing::kQuietButtonColor);
}

}  // namespace

tp::GameObject* ExtraInfoTemplate::create(tp::World& world) {
    return world.instantiate(
        [&](tp::GameObject& root) {
            auto* module = root.addComponent<ExtraInfoModule>();
            tp::GameObject* canvasObj = world.createObject("Canvas", &root);
            auto* canvas = canvasObj->addComponent<tp::Canvas>();
            canvas->referenceResolution = {1280, 720};
            canvas->sortingOrder = 45;  // over the menus and the chest, under the ad dialogs
            // On a 720 by 1280 screen this matches the width, a scale of 720 / 1280 = 0.5625, so
            // the 900-unit box takes about 506 pixels. Matching the height would scale by 1.78 and
            // make it 1600 pixels wide, far off screen.
            canvasObj->addComponent<FitCanvas>();
            tp::rectOf(*canvasObj);
            buildListMenu(*canvasObj, *module);
            buildReader(*canvasObj, *module);
        },
        "ExtraInfoModule");
}

}  // namespace tetrapod
