#pragma once
// Small builders for the course's overlay widgets (the chair chooser, the
// on-screen controls): labels, backings and buttons placed in canvas units.

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui_types.h"

namespace tp {
class Text;
class Button;
}  // namespace tp

namespace tetrapod {

// A label; its text comes from translation key `key` (following the language)
// unless `key` is empty.
tp::Text& overlayLabel(tp::GameObject& parent, const char* name, const std::string& key, float size,
                       tp::UiColor color, tp::UiVec2 anchor, tp::UiVec2 position, tp::UiVec2 box);

// A plain rectangle that takes no pointer.
tp::GameObject& overlayPanel(tp::GameObject& parent, const char* name, tp::UiVec2 anchor, tp::UiVec2 position,
                             tp::UiVec2 size, tp::UiColor color);

// A button with a centred caption (child "Text"): a translation key, or a
// literal caption when `literal` is set. It is left out of keyboard and
// gamepad navigation, so a pointer presses it without selecting it: keys
// reach the overlays through their own actions.
tp::Button& overlayButton(tp::GameObject& parent, const char* name, const std::string& caption, bool literal,
                          float fontSize, tp::UiVec2 anchor, tp::UiVec2 position, tp::UiVec2 size,
                          tp::UiColor color);

}  // namespace tetrapod
