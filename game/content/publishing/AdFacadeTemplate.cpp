/*
 * Assembles the ad facade as one object tree: the AdEmpty component on the root, a canvas below
 * it, and two hidden dialogs whose buttons call back into the facade. The whole tree is built
 * inside the callback given to instantiate(). The caller's configure runs last there, when the
 * dialogs and their bindings already exist.
 */
#include "game/content/publishing/AdFacadeTemplate.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/publishing/FitCanvas.h"
#include "game/content/publishing/PublishingWidgets.h"
#include "game/publishing/AdEmpty.h"

namespace tetrapod {

namespace {

using publishing::addBacking;
using publishing::addButton;
using publishing::addText;

// A centred dialog: its text, "Button_No" on the left and "Button_Yes" on the right.
tp::GameObject& addDialog(tp::GameObject& panel, const char* name, const char* text, const char* no,
                          const char* yes) {
    tp::GameObject& dialog = addBacking(panel, name, {0.5f, 0.5f}, {0, 0}, {620, 300}).gameObject();
    tp::Text& label = addText(dialog, "Text_Dialog", text, 34, {0.5f, 0}, {0, 30}, {560, 150});
    label.color = tp::UiColor(1, 1, 1);
    // The two 240-wide buttons sit 150 either side of the centre, which leaves 60 units between
    // them and 40 to each edge of the 620-wide dialog.
    addButton(dialog, "Button_No", no, {0.5f, 1}, {-150, -36}, {240, 76}, publishing::kQuietButtonColor);
    addButton(dialog, "Button_Yes", yes, {0.5f, 1}, {150, -36}, {240, 76});
    dialog.setActive(false);
    return dialog;
}

// Connects a dialog's button, found by name, to a facade method passed as a member pointer. A name
// that finds no button is passed over silently, so the names must match those given in
// addDialog().
void bind(tp::GameObject& dialog, const char* button, AdEmpty& facade, void (AdEmpty::*op)()) {
    tp::GameObject* obj = dialog.find(button);
    tp::Button* b = obj ? obj->getComponent<tp::Button>() : nullptr;
    if (!b) return;
    // The listener holds a tp::Ref and tests it at each click, calling the method only if get()
    // still yields a facade.
    tp::Ref<AdEmpty> target(&facade);
    b->onClick.addListener([target, op] {
        if (AdEmpty* f = target.get()) (f->*op)();
    });
}

}  // namespace

tp::GameObject* AdFacadeTemplate::create(tp::World& world, const std::function<void(AdEmpty&)>& configure) {
    return world.instantiate(
        [&](tp::GameObject& root) {
            AdEmpty* facade = root.addComponent<AdEmpty>();
            tp::GameObject* canvasObj = world.createObject("CustomCanvas", &root);
            canvasObj->setTag("CustomCanvas");
            auto* canvas = canvasObj->addComponent<tp::Canvas>();
            canvas->referenceResolution = {1280, 720};
            // The chest panel's canvases use 40 and the privacy panel's 45, so 50 also puts these
            // dialogs above both.
            canvas->sortingOrder = 50;  // over every menu
            canvasObj->addComponent<FitCanvas>();
            tp::rectOf(*canvasObj);
            tp::GameObject* panel = world.createObject("Panel", canvasObj);
            tp::rectOf(*panel).stretch();
            tp::GameObject& loop = addDialog(*panel, "LoopDialog", "观看一段视频，继续游戏？", "不用了", "观看视频");
            tp::GameObject& reward = addDialog(*panel, "RewardDialog", "", "取消", "观看视频");
            bind(loop, "Button_No", *facade, &AdEmpty::Btn_NoLoop);
            bind(loop, "Button_Yes", *facade, &AdEmpty::Btn_YesLoop);
            bind(reward, "Button_No", *facade, &AdEmpty::Btn_No);
            bind(reward, "Button_Yes", *facade, &AdEmpty::Btn_Yes);
            if (configure) configure(*facade);
        },
        AdEmpty::kObjectName);
}

}  // namespace tetrapod
