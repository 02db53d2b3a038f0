/*
 * Ties a named tree node to its transform and its components, and lets callers find components by
 * C++ type. addComponent works out from the type which per-frame hooks it overrides, then hands
 * the new component and that mask to attach, which stores it and tells the World. The lookups walk
 * the same component and child lists, up or down the tree, and return raw pointers that the
 * objects go on owning.
 */
#pragma once
// A scene object: name, tag, layer, active flag, ordered children, a transform
// and components. Objects are owned by their parent (roots by the World).

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"

namespace tp {

class World;

class GameObject : public Object {
public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    int layer() const { return layer_; }
    void setLayer(int l);

    // The object's own switch. activeInHierarchy also needs the parent to be active in the
    // hierarchy, so an object can be on by itself and still count as inactive.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    void show() { setActive(true); }
    void hide() { setActive(false); }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    // Moves this object under `newParent` (null: a root), keeping its world pose
    // when `keepWorld` is set.
    void setParent(GameObject* newParent, bool keepWorld = true);
    size_t childCount() const { return children_.size(); }
    // An index past the end gives null.
    GameObject* child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
    // "A/B/C": child A, its child B, its child C. Null when any step is missing.
    GameObject* find(std::string_view path) const;
    // Depth-first search of the whole subtree (not this object) by name.
    GameObject* findDescendant(std::string_view name) const;
    size_t siblingIndex() const;
    bool isChildOf(const GameObject* ancestor) const;
    // Path from the root, "Root/Child/Grandchild".
    std::string path() const;

    World& world() const { return *world_; }

    template <class T, class... Args>
    T* addComponent(Args&&... args);
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* componentByTypeName(std::string_view typeName) const;

    bool destroyQueued() const { return destroyQueued_; }
    bool survivesSceneLoad() const { return dontDestroy_; }

private:
    // The constructor is private, so outside code cannot create an object directly.
    friend class World;
    friend class Transform;
    GameObject(World& world, std::string name);
    Component* attach(std::unique_ptr<Component> c, uint8_t phaseMask);
    void refreshActiveInHierarchy();

    // Not owned; set from a reference, so it starts out non-null.
    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    // Cached from activeSelf_ and the parent's value; it goes stale unless refreshed when either
    // changes.
    bool activeInHierarchy_ = true;
    bool destroyQueued_ = false;
    bool dontDestroy_ = false;
    // Not owned; null for a root.
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // Declared last, so the other members already exist when it is built with a reference to this
    // object.
    Transform transform_{*this};
};

namespace detail {
// Bit set of the per-frame hooks a component type overrides, so the engine only
// calls the ones that do something.
template <class T>
constexpr uint8_t phaseMaskOf() {
    // &T::update has type void (Component::*)() only while T inherits the hook from Component; an
    // override in T, or in a class between them, changes the class in that type. A component
    // overriding update and lateUpdate gets 1 | 4 = 5. The hooks must be accessible and not
    // overloaded in T, or this does not compile.
    uint8_t m = 0;
    if (!std::is_same_v<decltype(&T::update), void (Component::*)()>) m |= 1;
    if (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) m |= 2;
    if (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) m |= 4;
    return m;
}
}  // namespace detail

template <class T, class... Args>
T* GameObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from tp::Component");
    Reflection::of<T>();
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    // The mask is computed for T, the exact type just created, so it reflects the final overrides.
    // static_cast is enough because attach returns the pointer it was given.
    return static_cast<T*>(attach(std::move(c), detail::phaseMaskOf<T>()));
}

// dynamic_cast also matches derived types, so asking for a base class returns the first component,
// in order of attachment, that derives from it.
template <class T>
T* GameObject::getComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    // An inactive object ends the search of its whole branch, since its descendants are inactive
    // with it.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto& ch : children_)
        if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

// Order is this object's components first, then each child's subtree in child order;
// getComponentInChildren returns the first of the same sequence.
template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (auto* t : getComponents<T>()) out.push_back(t);
    for (auto& ch : children_)
        for (auto* t : ch->getComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

// Starts with this object, then climbs to the root; inactive objects are searched too.
template <class T>
T* GameObject::getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
}

}  // namespace tp
