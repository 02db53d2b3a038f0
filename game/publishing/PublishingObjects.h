#pragma once
// Lookups the publishing panels share: named parts anywhere below an object,
// hidden ones included (dialogs and panels start hidden).

#include <string_view>

namespace tp {
class GameObject;
class Text;
}

namespace tetrapod {

// The first object named `name` below `root` (depth first), or null.
tp::GameObject* findNamedBelow(tp::GameObject& root, std::string_view name);
// The label of the first object named `name` below `root`, or null.
tp::Text* findTextIn(tp::GameObject& root, std::string_view name);

}  // namespace tetrapod
