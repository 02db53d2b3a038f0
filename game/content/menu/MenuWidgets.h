#pragma once
// The front end's widget vocabulary: translucent panels, labels (translated
// through a TextCode where given a key), and buttons whose selection shows as
// a warm highlight. One look for the language screen, the main menu and the
// settings panel.

#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace tetrapod::menuui {

// Colours of the front end.
inline constexpr tp::UiColor kPanel{0.05f, 0.07f, 0.11f, 0.86f};
inline constexpr tp::UiColor kText{0.96f, 0.96f, 0.94f, 1};
inline constexpr tp::UiColor kDim{0.72f, 0.76f, 0.82f, 1};
inline constexpr tp::UiColor kAccent{1.0f, 0.66f, 0.24f, 1};
// Values shown on buttons: bright on the dark rows and on the orange selection alike.
inline constexpr tp::UiColor kValue{1.0f, 0.93f, 0.78f, 1};

// The buttons' state tints (over a white image): the selection is the warm highlight.
tp::ColorBlock buttonColors();

struct Box {
    tp::UiVec2 anchor{0.5f, 0.5f};
    tp::UiVec2 position;
    tp::UiVec2 size{100, 40};
};

tp::GameObject& panel(tp::GameObject& parent, const std::string& name, Box box, tp::UiColor color = kPanel);
// An empty layout object (no graphic).
tp::GameObject& group(tp::GameObject& parent, const std::string& name, Box box);
// A label; a non-empty `key` makes it a translated label that follows language changes.
tp::Text& label(tp::GameObject& parent, const std::string& name, const std::string& key, Box box, float size,
                tp::UiColor color = kText, tp::HAlign align = tp::HAlign::Center);
// A button with a centred label child "Text" (translated by `key` when given).
tp::Button& button(tp::GameObject& parent, const std::string& name, const std::string& key, Box box, float size,
                   std::function<void()> onClick);
// The game's name as the screens' title, with a soft shadow so it reads on
// the bright sky as on the floor.
tp::GameObject& gameTitle(tp::GameObject& parent, Box box);
// The Text child of a button made by button().
tp::Text* buttonLabel(tp::Button& b);

}  // namespace tetrapod::menuui
