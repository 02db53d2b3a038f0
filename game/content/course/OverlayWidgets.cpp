/*
 * Each builder makes one child object, places it by anchor, position and size, and returns a
 * reference to it or to its main component; the button builder gets its caption from the label
 * builder. Only buttons are left able to take the pointer, since labels and panels switch it off
 * for themselves.
 */
#include "game/content/course/OverlayWidgets.h"

#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/menu/TextCode.h"

namespace tetrapod {

tp::Text& overlayLabel(tp::GameObject& parent, const char* name, const std::string& key, float size,
                       tp::UiColor color, tp::UiVec2 anchor, tp::UiVec2 position, tp::UiVec2 box) {
    tp::GameObject* obj = parent.world().createObject(name, &parent);
    auto* text = obj->addComponent<tp::Text>();
    text->fontSize = size;
    text->color = color;
    text->hAlign = tp::HAlign::Center;
    text->vAlign = tp::VAlign::Middle;
    text->wrap = false;
    text->raycastTarget = false;
    tp::rectOf(*obj).place(anchor, position, box);
    // Without a key no TextCode is added, so a text the caller sets by hand has no translator
    // beside it.
    if (!key.empty()) obj->addComponent<TextCode>()->textname = {key};
    return *text;
}

tp::GameObject& overlayPanel(tp::GameObject& parent, const char* name, tp::UiVec2 anchor, tp::UiVec2 position,
                             tp::UiVec2 size, tp::UiColor color) {
    tp::GameObject* obj = parent.world().createObject(name, &parent);
    auto* image = obj->addComponent<tp::Image>();
    image->color = color;
    image->raycastTarget = false;
    tp::rectOf(*obj).place(anchor, position, size);
    return *obj;
}

tp::Button& overlayButton(tp::GameObject& parent, const char* name, const std::string& caption, bool literal,
                          float fontSize, tp::UiVec2 anchor, tp::UiVec2 position, tp::UiVec2 size,
                          tp::UiColor color) {
    tp::GameObject* obj = parent.world().createObject(name, &parent);
    auto* image = obj->addComponent<tp::Image>();
    image->color = color;
    tp::rectOf(*obj).place(anchor, position, size);
    auto* button = obj->addComponent<tp::Button>();
    button->navigation.mode = tp::NavigationMode::None;
    // The colours are factors around 1: highlighted is 15 percent brighter, pressed 30 percent
    // darker.
    button->colors.highlightedColor = {1.15f, 1.15f, 1.15f, 1};
    button->colors.pressedColor = {0.7f, 0.7f, 0.7f, 1};
    // A literal caption is passed on as an empty key and set directly afterwards, so a "1" is
    // never looked up as a translation key.
    tp::Text& label = overlayLabel(*obj, "Text", literal ? std::string() : caption, fontSize, tp::UiColor(1, 1, 1),
                                   {0.5f, 0.5f}, {0, 0}, size);
    if (literal) label.setText(caption);
    return *button;
}

}  // namespace tetrapod
