/*
 * Builds the front end's widgets as child objects placed by a Box. Panels, labels, buttons and the
 * title all start from group(), which creates the object and places its rectangle, and then add
 * components or children. button() hangs its caption under the name "Text" and buttonLabel() finds
 * it again by that name, so the two must agree.
 */
#include "game/content/menu/MenuWidgets.h"

#include "game/menu/TextCode.h"

namespace tetrapod::menuui {

// Button states as tints of a white backing.
tp::ColorBlock buttonColors() {
    tp::ColorBlock c;
    c.normalColor = {0.17f, 0.21f, 0.29f, 0.94f};
    c.highlightedColor = {0.26f, 0.32f, 0.43f, 0.97f};
    c.selectedColor = {0.93f, 0.55f, 0.16f, 1};
    c.pressedColor = {1.0f, 0.74f, 0.36f, 1};
    c.disabledColor = {0.15f, 0.16f, 0.19f, 0.6f};
    return c;
}

tp::GameObject& group(tp::GameObject& parent, const std::string& name, Box box) {
    tp::GameObject* obj = parent.world().createObject(name, &parent);
    tp::rectOf(*obj).place(box.anchor, box.position, box.size);
    return *obj;
}

tp::GameObject& panel(tp::GameObject& parent, const std::string& name, Box box, tp::UiColor color) {
    tp::GameObject& obj = group(parent, name, box);
    auto* image = obj.addComponent<tp::Image>();
    image->color = color;
    image->raycastTarget = false;
    return obj;
}

tp::Text& label(tp::GameObject& parent, const std::string& name, const std::string& key, Box box, float size,
                tp::UiColor color, tp::HAlign align) {
    tp::GameObject& obj = group(parent, name, box);
    auto* text = obj.addComponent<tp::Text>();
    text->fontSize = size;
    text->color = color;
    text->hAlign = align;
    text->vAlign = tp::VAlign::Middle;
    text->raycastTarget = false;
    if (!key.empty()) {
        auto* code = obj.addComponent<TextCode>();
        code->textname = {key};
        code->LanguageChange();  // awake may have run already (objects made outside a scene build)
    }
    return *text;
}

tp::Button& button(tp::GameObject& parent, const std::string& name, const std::string& key, Box box, float size,
                   std::function<void()> onClick) {
    tp::GameObject& obj = group(parent, name, box);
    // Unlike a panel's image, this one keeps its raycast setting; the caption turns its own off,
    // which leaves the image to take the pointer.
    obj.addComponent<tp::Image>();
    auto* b = obj.addComponent<tp::Button>();
    b->colors = buttonColors();
    // The caption is 16 units narrower than the button, so a 240-wide button gives its text 224.
    label(obj, "Text", key, {{0.5f, 0.5f}, {0, 0}, {box.size.x - 16, box.size.y}}, size);
    // Callers may pass nullptr, as the settings rows do; an empty std::function would throw when
    // called, so it is never added.
    if (onClick) b->onClick.addListener(std::move(onClick));
    return *b;
}

tp::GameObject& gameTitle(tp::GameObject& parent, Box box) {
    tp::GameObject& title = group(parent, "Title", box);
    const Box name{{0.5f, 0}, {0, 0}, {box.size.x, 120}};
    // The empty key adds no TextCode, so a language change leaves the title as set here.
    label(title, "Shadow", "", {name.anchor, {5, 5}, name.size}, 112, {0.08f, 0.06f, 0.12f, 0.55f}).setText("TETRAPOD");
    label(title, "Name", "", name, 112, kAccent).setText("TETRAPOD");
    return title;
}

tp::Text* buttonLabel(tp::Button& b) {
    tp::GameObject* t = b.gameObject().find("Text");
    // Null when the child or its Text is absent, so callers test the result before using it.
    return t ? t->getComponent<tp::Text>() : nullptr;
}

}  // namespace tetrapod::menuui
