/*
 * Searches in pre-order and compares whole names: a child's entire subtree is tried before its
 * next sibling, and the starting root itself is not compared.
 */
#include "game/publishing/PublishingObjects.h"

#include "engine/core/game_object.h"
#include "engine/ui/text.h"

namespace tetrapod {

tp::GameObject* findNamedBelow(tp::GameObject& root, std::string_view name) {
    for (size_t i = 0; i < root.childCount(); ++i) {
        tp::GameObject* child = root.child(i);
        if (child->name() == name) return child;
        if (tp::GameObject* found = findNamedBelow(*child, name)) return found;
    }
    return nullptr;
}

tp::Text* findTextIn(tp::GameObject& root, std::string_view name) {
    tp::GameObject* obj = findNamedBelow(root, name);
    // Only the first match is asked for its Text, so a same-named object without one hides a later
    // label.
    return obj ? obj->getComponent<tp::Text>() : nullptr;
}

}  // namespace tetrapod
