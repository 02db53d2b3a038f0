/*
 * Keeps the object tree consistent while objects are moved, switched on or off and given
 * components. An object is owned by the child list of its parent, or by the world's root list when
 * it has none, so parent_ and the owning list must change together. The World is told after each
 * such change.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/world.h"

namespace tp {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() {
    // Children first, then components, each releasing its handle slot.
    children_.clear();
    // Cleared by hand because members are destroyed in reverse order of declaration, which would
    // take the components before the children.
    components_.clear();
}

void GameObject::setLayer(int l) { layer_ = std::clamp(l, 0, 31); }

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    world_->hierarchyActivityChanged(*this, parent_ ? parent_->activeInHierarchy_ : true);
}

// Reads the parent's cached flag, so a parent must be refreshed before its children.
void GameObject::refreshActiveInHierarchy() {
    activeInHierarchy_ = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
}

void GameObject::setParent(GameObject* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Taken under the old parent, for restoring after the move.
    Vec3 pos = transform_.position();
    Quat rot = transform_.rotation();

    auto& from = parent_ ? parent_->children_ : world_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [this](auto& u) { return u.get() == this; });
    if (it == from.end()) return;
    // Holds ownership between the two lists; erasing the entry without this would destroy the
    // object. It then becomes the last of its new siblings.
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);
    parent_ = newParent;
    (newParent ? newParent->children_ : world_->roots_).push_back(std::move(self));
    transform_.changed();
    if (keepWorld) transform_.setPositionAndRotation(pos, rot);
    world_->hierarchyActivityChanged(*this, parent_ ? parent_->activeInHierarchy_ : true);
}

// Each round steps to the first child named like the part before the next slash. An empty path
// returns this object, and "A/" finds the same child as "A".
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part) { next = c.get(); break; }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

GameObject* GameObject::findDescendant(std::string_view name) const {
    for (auto& c : children_) {
        if (c->name_ == name) return c.get();
        if (auto* d = c->findDescendant(name)) return d;
    }
    return nullptr;
}

size_t GameObject::siblingIndex() const {
    auto& list = parent_ ? parent_->children_ : world_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

bool GameObject::isChildOf(const GameObject* ancestor) const {
    for (GameObject* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

std::string GameObject::path() const {
    std::string out = name_;
    for (GameObject* p = parent_; p; p = p->parent_) out = p->name_ + "/" + out;
    return out;
}

Component* GameObject::componentByTypeName(std::string_view typeName) const {
    for (auto& c : components_)
        if (c->typeName() == typeName) return c.get();
    return nullptr;
}

// Owner and mask are set before the World hears of the component, so it sees them filled in.
Component* GameObject::attach(std::unique_ptr<Component> c, uint8_t phaseMask) {
    Component* raw = c.get();
    raw->owner_ = this;
    raw->phaseMask_ = phaseMask;
    components_.push_back(std::move(c));
    world_->componentAttached(*raw);
    return raw;
}

}  // namespace tp
