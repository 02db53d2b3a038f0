#pragma once
// The running world: root objects, component lifecycle, the frame loop's phases,
// delayed calls, scenes and the engine systems (physics, input, rendering...)
// that hook into the frame.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/pose_history.h"
#include "engine/core/time.h"
#include "engine/core/timers.h"

namespace tp {

class World;

// An engine module that takes part in the frame. Every hook is optional.
class System {
public:
    virtual ~System() = default;
    virtual void frameStart(World&) {}     // before components, after input events
    virtual void physicsStep(World&) {}    // once per fixed step, after fixedUpdate
    virtual void afterUpdate(World&) {}    // after lateUpdate
    virtual void render(World&) {}         // once per frame
    virtual void frameEnd(World&) {}       // after deferred destruction
    virtual void sceneUnloading(World&) {} // before the old scene is destroyed
};

// Builds a tree of objects under `root` (an inactive construction root until
// the builder returns, so components awake with the whole tree in place).
using TemplateFn = std::function<void(GameObject& root)>;
using SceneFn = std::function<void(World&)>;

namespace detail {
// Per-world state of an engine module, kept type-erased by the World.
struct ContextHolder {
    virtual ~ContextHolder() = default;
};
template <class T>
struct ContextOf final : ContextHolder {
    T value;
};
size_t nextContextSlot();
template <class T>
size_t contextSlot() {
    static const size_t slot = nextContextSlot();
    return slot;
}
}  // namespace detail

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that Time:: and the other static helpers read: the innermost
    // world running code on this thread (see WorldScope), else the most
    // recently constructed world still alive, else null.
    static World* current();

    // Per-world state of an engine module (registries, settings, buses): made
    // on first use, destroyed with the world after its objects and systems.
    template <class T>
    T& context() {
        size_t slot = detail::contextSlot<T>();
        if (slot >= contexts_.size()) contexts_.resize(slot + 1);
        if (!contexts_[slot]) contexts_[slot] = std::make_unique<detail::ContextOf<T>>();
        return static_cast<detail::ContextOf<T>&>(*contexts_[slot]).value;
    }
    // Runs when this world ends, after its objects and systems are gone: the
    // place to reset process-wide holders that pointed into this world.
    void atEnd(std::function<void()> fn) { endHooks_.push_back({nullptr, std::move(fn)}); }
    // The same, once per `key`: a second call with the same key adds nothing.
    void atEnd(const void* key, std::function<void()> fn);

    // --- objects ---
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    // Runs `fn` to build a tree named `name` under `parent`; awakes it afterwards.
    GameObject* instantiate(const TemplateFn& fn, std::string name, GameObject* parent = nullptr);
    // Deferred to the end of the frame (children and components go with it).
    void destroy(GameObject* obj);
    void destroy(Component* c);
    // Destroys now; for tests and teardown only.
    void destroyImmediate(GameObject* obj);
    void dontDestroyOnLoad(GameObject* obj);

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    GameObject* findRoot(std::string_view name) const;
    // "Root/Child": a root by name, then the path below it.
    GameObject* findByPath(std::string_view path) const;
    // First active object with this name anywhere (depth-first, roots in order).
    GameObject* find(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;

    // --- scenes ---
    void registerScene(const std::string& name, SceneFn build);
    bool hasScene(const std::string& name) const;
    std::vector<std::string> sceneNames() const;
    // Deferred to the end of the frame. Unknown names are logged and ignored.
    void loadScene(const std::string& name);
    const std::string& currentScene() const { return currentScene_; }
    // Loads a scene at once (used at start-up, outside a frame).
    void loadSceneNow(const std::string& name);

    // --- time ---
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    Timers& timers() { return timers_; }
    // Poses of the objects fixed steps move, for drawing between steps.
    PoseHistory& poses() { return poses_; }
    const PoseHistory& poses() const { return poses_; }

    // Runs one frame of `realDelta` seconds of real time.
    void runFrame(float realDelta);
    // Runs only the end-of-frame work (deferred destruction, scene load).
    void flushDeferred();

    // --- systems ---
    template <class T>
    T* addSystem(std::unique_ptr<T> s) {
        T* raw = s.get();
        systems_.push_back(std::move(s));
        systemIndex_[typeid(T)] = raw;
        return raw;
    }
    template <class T>
    T* system() const {
        auto it = systemIndex_.find(typeid(T));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Hooks for physics: contacts are delivered through here so the lifecycle
    // rules (only to enabled components of active objects) hold in one place.
    void deliverContact(GameObject& to, const Contact& c, bool begin);
    void deliverTrigger(GameObject& to, Collider& other, bool begin);

    size_t objectCount() const { return objectCount_; }
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }

private:
    friend class GameObject;
    friend class Component;

    void runPendingStarts();
    void phase(uint8_t bit, void (Component::*hook)());
    void componentAttached(Component& c);
    void activateTree(GameObject& root);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void hierarchyActivityChanged(GameObject& obj, bool nowActive);
    void destroyNow(GameObject* obj);
    void destroyComponentNow(Component* c);
    void tearDown(GameObject& obj);
    void unregister(Component& c);
    void doSceneLoad(const std::string& name);

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::map<std::string, SceneFn> scenes_;
    std::string currentScene_;
    std::string pendingScene_;
    bool scenePending_ = false;
    TimeState time_;
    double fixedAccumulator_ = 0;
    PoseHistory poses_;
    Timers timers_;
    std::vector<std::unique_ptr<System>> systems_;
    std::map<std::type_index, System*> systemIndex_;

    // Per-phase lists of running components (null entries are compacted lazily).
    std::vector<Component*> phaseLists_[3];
    bool phaseDirty_[3] = {false, false, false};
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<GameObject>> pendingDestroyObjects_;
    std::vector<Ref<Component>> pendingDestroyComponents_;
    int constructionDepth_ = 0;
    size_t objectCount_ = 0;
    bool quit_ = false;
    std::vector<std::unique_ptr<detail::ContextHolder>> contexts_;
    std::vector<std::pair<const void*, std::function<void()>>> endHooks_;
};

// Makes `world` the current world for the lifetime of the scope. The World
// opens one around everything it runs (frames, scene builds, component
// callbacks), so static helpers called from a component read its own world.
class WorldScope {
public:
    explicit WorldScope(World& world);
    ~WorldScope();
    WorldScope(const WorldScope&) = delete;
    WorldScope& operator=(const WorldScope&) = delete;

private:
    World* saved_;
};

// The current world's context of type T; outside any world, one detached
// instance per thread (so engine code called with no world stays harmless).
template <class T>
T& currentContext() {
    if (World* w = World::current()) return w->context<T>();
    thread_local T detached;
    return detached;
}

}  // namespace tp
