/*
 * Builds simple interface pieces as children of a given object, in that object's own world. A
 * button is made of the other two helpers: its backing's object also carries the tp::Button, and
 * the label is a child of that object.
 */
#include "game/content/publishing/PublishingWidgets.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tetrapod::publishing {

tp::Image& addBacking(tp::GameObject& parent, const std::string& name, tp::UiVec2 anchor, tp::UiVec2 position,
                      tp::UiVec2 size, tp::UiColor color) {
    tp::GameObject* obj = parent.world().createObject(name, &parent);
    auto* image = obj->addComponent<tp::Image>();
    image->color = color;
    tp::rectOf(*obj).place(anchor, position, size);
    return *image;
}

tp::Text& addText(tp::GameObject& parent, const std::string& name, const std::string& text, float fontSize,
                  tp::UiVec2 anchor, tp::UiVec2 position, tp::UiVec2 size, tp::HAlign align) {
    tp::GameObject* obj = parent.world().createObject(name, &parent);
    auto* label = obj->addComponent<tp::Text>();
    label->setText(text);
    label->fontSize = fontSize;
    label->hAlign = align;
    label->vAlign = tp::VAlign::Middle;
    // The label takes no raycasts, so a press on the words lands on the button behind them.
    label->raycastTarget = false;
    tp::rectOf(*obj).place(anchor, position, size);
    return *label;
}

tp::Button& addButton(tp::GameObject& parent, const std::string& name, const std::string& label, tp::UiVec2 anchor,
                      tp::UiVec2 position, tp::UiVec2 size, tp::UiColor color) {
    tp::Image& backing = addBacking(parent, name, anchor, position, size, color);
    tp::GameObject& obj = backing.gameObject();
    auto* button = obj.addComponent<tp::Button>();
    // The font is 45% of the button's height and the box 16 units narrower: a 330 by 60 button
    // gets size 27 text in a 314 by 60 box.
    tp::Text& text = addText(obj, "Text", label, size.y * 0.45f, {0.5f, 0.5f}, {0, 0}, {size.x - 16, size.y});
    text.color = tp::UiColor(1, 1, 1);
    return *button;
}

}  // namespace tetrapod::publishing
