#pragma once
// The few widget shapes the publishing panels are made of: a backing, a
// label and a button with its label, placed in canvas units.

#include <string>

#include "engine/ui/text_layout.h"
#include "engine/ui/ui_types.h"

namespace tp {
class GameObject;
class Button;
class Image;
class Text;
}

namespace tetrapod::publishing {

inline constexpr tp::UiColor kBacking{0.06f, 0.08f, 0.12f, 0.92f};
inline constexpr tp::UiColor kButtonColor{0.22f, 0.45f, 0.78f, 1};
inline constexpr tp::UiColor kQuietButtonColor{0.3f, 0.33f, 0.38f, 1};

tp::Image& addBacking(tp::GameObject& parent, const std::string& name, tp::UiVec2 anchor, tp::UiVec2 position,
                      tp::UiVec2 size, tp::UiColor color = kBacking);
tp::Text& addText(tp::GameObject& parent, const std::string& name, const std::string& text, float fontSize,
                  tp::UiVec2 anchor, tp::UiVec2 position, tp::UiVec2 size, tp::HAlign align = tp::HAlign::Center);
// A button object with a backing and a label child named "Text".
tp::Button& addButton(tp::GameObject& parent, const std::string& name, const std::string& label, tp::UiVec2 anchor,
                      tp::UiVec2 position, tp::UiVec2 size, tp::UiColor color = kButtonColor);

}  // namespace tetrapod::publishing
