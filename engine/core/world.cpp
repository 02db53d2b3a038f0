/*
 * Runs the component lifecycle and the frame loop. A component is awoken, then enabled, which
 * enters it in the phase lists and queues its start; phase() skips it until that start has run.
 * Trees under construction hold all of this back through constructionDepth_, and activateTree
 * catches up once the outermost build ends. destroy() and loadScene() merely record a request,
 * which flushDeferred carries out late in runFrame, after the phase lists have been walked. Since
 * callbacks may destroy, disable or create objects, the loops here go by index and hold a Ref to
 * notice when their object has gone.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"

namespace tp {

namespace {
// Worlds alive in the process, in construction order (the default current one
// is the last), and the innermost running world of this thread.
std::vector<World*>& liveWorlds() {
    // Built on first call, so a World that is itself a static can register whatever the
    // initialisation order of the source files.
    static std::vector<World*> v;
    return v;
}
thread_local World* t_running = nullptr;
}  // namespace

// Slots are numbered across the process, one per type, so a world's contexts_ can hold gaps: if a
// world first uses the type in slot 1, entry 0 stays null until its own type is asked for.
size_t detail::nextContextSlot() {
    static size_t next = 0;
    return next++;
}

// Keeping the previous value lets scopes nest: when world A runs code of world B, leaving B's
// scope makes A current again. Scopes must therefore end in reverse order of opening.
WorldScope::WorldScope(World& world) : saved_(t_running) { t_running = &world; }
WorldScope::~WorldScope() { t_running = saved_; }

World::World() { liveWorlds().push_back(this); }

static size_t countTree(const GameObject& o);

World::~World() {
    {
        // Tear down every object with the usual callbacks, then the systems.
        WorldScope scope(*this);
        // Reads the last root afresh on each pass, because callbacks run by destroyNow may add or
        // remove roots.
        while (!roots_.empty()) {
            GameObject* last = roots_.back().get();
            if (Ref<GameObject>(last)) {
                destroyNow(last);
                continue;
            }
            // No live handle: the process is already tearing down its statics
            // (a world held in a static outlives the handle table), so the
            // callbacks could not find it either. Drop it as it is rather
            // than ask again for ever.
            objectCount_ -= countTree(*last);
            roots_.pop_back();
        }
        // Contexts go last so that end hooks can still use them. The hooks are moved out first, so
        // a hook that calls atEnd does not grow the vector being walked.
        timers_.clear();
        systems_.clear();
        auto hooks = std::move(endHooks_);
        for (auto& [key, fn] : hooks) fn();
        contexts_.clear();
    }
    std::erase(liveWorlds(), this);
    // The scope above has already restored the earlier value, which is this same world if it was
    // destroyed from inside one of its own scopes.
    if (t_running == this) t_running = nullptr;
}

void World::atEnd(const void* key, std::function<void()> fn) {
    // The overload without a key stores null, so passing null here would match such an entry and
    // add nothing.
    for (auto& [k, f] : endHooks_)
        if (k == key) return;
    endHooks_.push_back({key, std::move(fn)});
}

World* World::current() {
    if (t_running) return t_running;
    auto& live = liveWorlds();
    return live.empty() ? nullptr : live.back();
}

// ---------------------------------------------------------------- objects

GameObject* World::createObject(std::string name, GameObject* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    // Taken before the move below leaves obj empty.
    GameObject* raw = obj.get();
    raw->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(obj));
    raw->refreshActiveInHierarchy();
    ++objectCount_;
    return raw;
}

GameObject* World::instantiate(const TemplateFn& fn, std::string name, GameObject* parent) {
    WorldScope scope(*this);
    // While the depth is above zero, componentAttached does nothing, so no component awakes in a
    // half-built tree. In a nested call the depth falls from 2 to 1 and activation is left to the
    // outermost build.
    ++constructionDepth_;
    GameObject* root = createObject(std::move(name), parent);
    // The builder or an awake callback may destroy the root; the result is then null instead of a
    // dangling pointer.
    Ref<GameObject> keep = root;
    fn(*root);
    --constructionDepth_;
    if (constructionDepth_ == 0 && keep) activateTree(*root);
    return keep.get();
}

// The flag makes repeated requests queue once. The queue holds Refs, so an object that dies before
// the flush is simply skipped there.
void World::destroy(GameObject* obj) {
    if (!obj || obj->destroyQueued_) return;
    obj->destroyQueued_ = true;
    pendingDestroyObjects_.push_back(obj);
}

void World::destroy(Component* c) {
    if (!c || c->destroyQueued_) return;
    c->destroyQueued_ = true;
    pendingDestroyComponents_.push_back(c);
}

void World::destroyImmediate(GameObject* obj) {
    if (obj) destroyNow(obj);
}

void World::dontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    if (obj->parent_) obj->setParent(nullptr, true);  // only roots survive loads
    obj->dontDestroy_ = true;
}

// Inactive roots are found too, unlike with find(), which passes over inactive trees.
GameObject* World::findRoot(std::string_view name) const {
    for (auto& r : roots_)
        if (r->name() == name) return r.get();
    return nullptr;
}

GameObject* World::findByPath(std::string_view path) const {
    // For "Level/Door/Handle" the slash is at 5: the root "Level" is looked up, then "Door/Handle"
    // below it. Without a slash the whole path is the root's name.
    size_t slash = path.find('/');
    GameObject* root = findRoot(path.substr(0, slash));
    if (!root || slash == std::string_view::npos) return root;
    return root->find(path.substr(slash + 1));
}

namespace {
// Visits a parent before its children and stops at the first match. An inactive object hides its
// whole subtree.
template <class Pred>
GameObject* searchTree(GameObject* o, Pred& pred) {
    if (!o->activeInHierarchy()) return nullptr;
    if (pred(*o)) return o;
    for (size_t i = 0; i < o->childCount(); ++i)
        if (auto* f = searchTree(o->child(i), pred)) return f;
    return nullptr;
}
}  // namespace

GameObject* World::find(std::string_view name) const {
    auto pred = [&](GameObject& o) { return o.name() == name; };
    for (auto& r : roots_)
        if (auto* f = searchTree(r.get(), pred)) return f;
    return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
    auto pred = [&](GameObject& o) { return o.tag() == tag; };
    for (auto& r : roots_)
        if (auto* f = searchTree(r.get(), pred)) return f;
    return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    // Returning false each time keeps the search from stopping, so it collects matches from all
    // active objects.
    auto pred = [&](GameObject& o) {
        if (o.tag() == tag) out.push_back(&o);
        return false;
    };
    for (auto& r : roots_) searchTree(r.get(), pred);
    return out;
}

// ---------------------------------------------------------------- lifecycle

void World::componentAttached(Component& c) {
    // A component skipped here is awoken later, by activateTree after the build or by
    // hierarchyActivityChanged when its owner becomes active.
    if (constructionDepth_ > 0 || !c.owner_->activeInHierarchy_) return;
    WorldScope scope(*this);
    c.awoken_ = true;
    c.awake();
    // Checked again because awake() may have disabled the component or deactivated its owner.
    if (c.enabled_ && c.owner_ && c.owner_->activeInHierarchy_) enableComponent(c);
}

void World::enableComponent(Component& c) {
    // enableCalled_ pairs onEnable with onDisable: a second enable without a disable between them
    // does nothing.
    if (c.enableCalled_ || c.destroyQueued_) return;
    WorldScope scope(*this);
    c.enableCalled_ = true;
    c.onEnable();
    if (!c.enableCalled_) return;  // disabled itself in onEnable
    // Bit i of the mask selects list i, so a mask of 5 (1 + 4) joins lists 0 and 2, for update and
    // lateUpdate.
    for (int i = 0; i < 3; ++i)
        if (c.phaseMask_ & (1u << i)) phaseLists_[i].push_back(&c);
    // started_ outlives a disable, so start() runs once however often the component is enabled
    // again.
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        pendingStart_.push_back(&c);
    }
}

void World::unregister(Component& c) {
    for (int i = 0; i < 3; ++i) {
        if (!(c.phaseMask_ & (1u << i))) continue;
        auto& list = phaseLists_[i];
        // The entry is nulled, not erased, because phase() may be walking this list by index;
        // erasing would shift the rest and make it skip one. flushDeferred compacts the lists
        // marked dirty.
        auto it = std::find(list.begin(), list.end(), &c);
        if (it != list.end()) {
            *it = nullptr;
            phaseDirty_[i] = true;
        }
    }
}

void World::disableComponent(Component& c) {
    if (!c.enableCalled_) return;
    WorldScope scope(*this);
    c.enableCalled_ = false;
    unregister(c);
    c.onDisable();
}

void World::activateTree(GameObject& o) {
    if (!o.activeInHierarchy_) return;
    WorldScope scope(*this);
    Ref<GameObject> keep = &o;
    for (size_t i = 0; i < o.components_.size() && keep; ++i) {
        Component& c = *o.components_[i];
        if (!c.awoken_) {
            c.awoken_ = true;
            c.awake();
        }
        // keep is tested first, since awake() may have destroyed the object and c with it.
        if (keep && c.enabled_ && o.activeInHierarchy_) enableComponent(c);
    }
    for (size_t i = 0; keep && i < o.children_.size(); ++i) activateTree(*o.children_[i]);
}

void World::hierarchyActivityChanged(GameObject& o, bool parentActive) {
    // parentActive is the parent's state, not this object's: with an active parent and activeSelf_
    // false, the result is inactive. If the result is unchanged the subtree is left alone, as its
    // state depends on this one.
    bool now = parentActive && o.activeSelf_;
    if (now == o.activeInHierarchy_) return;
    WorldScope scope(*this);
    o.activeInHierarchy_ = now;
    // During construction the flags alone change; callbacks wait for activateTree.
    if (constructionDepth_ == 0) {
        for (size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (now) {
                if (!c.awoken_) {
                    c.awoken_ = true;
                    c.awake();
                }
                if (c.enabled_ && o.activeInHierarchy_) enableComponent(c);
            } else {
                disableComponent(c);
            }
        }
    }
    // Passes the stored flag rather than `now`, because a callback above may have switched this
    // object again.
    for (size_t i = 0; i < o.children_.size(); ++i) hierarchyActivityChanged(*o.children_[i], o.activeInHierarchy_);
}

void World::runPendingStarts() {
    // Starts queued by other starts run in the same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].get();
        if (!c) continue;
        // Cleared even when the start is skipped below, so a component disabled before its start
        // is queued again on its next enable.
        c->startQueued_ = false;
        if (c->started_ || !c->isActiveAndEnabled() || !c->enableCalled_) continue;
        c->started_ = true;
        c->start();
    }
    pendingStart_.clear();
}

void World::phase(uint8_t bit, void (Component::*hook)()) {
    // Bits 1, 2 and 4 stand for update, fixedUpdate and lateUpdate, in lists 0, 1 and 2.
    int idx = bit == 1 ? 0 : bit == 2 ? 1 : 2;
    auto& list = phaseLists_[idx];
    // Components enabled during the pass join next frame (their start runs first).
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !c->started_) continue;
        (c->*hook)();
    }
}

void World::deliverContact(GameObject& to, const Contact& c, bool begin) {
    Ref<GameObject> keep = &to;
    for (size_t i = 0; keep && i < to.components_.size(); ++i) {
        Component& comp = *to.components_[i];
        // Tested per component at delivery, since a handler that ran just before may have disabled
        // this one.
        if (!comp.isActiveAndEnabled() || !comp.enableCalled_) continue;
        if (begin) comp.onContactBegin(c);
        else comp.onContactStay(c);
    }
}

void World::deliverTrigger(GameObject& to, Collider& other, bool begin) {
    Ref<GameObject> keep = &to;
    for (size_t i = 0; keep && i < to.components_.size(); ++i) {
        Component& comp = *to.components_[i];
        if (!comp.isActiveAndEnabled() || !comp.enableCalled_) continue;
        if (begin) comp.onTriggerBegin(other);
        else comp.onTriggerStay(other);
    }
}

// ---------------------------------------------------------------- destruction

void World::tearDown(GameObject& o) {
    // All components of the object are disabled before the first onDestroy, so none of them is
    // still enabled when its siblings are told. Nothing is freed here; destroyNow does that after
    // the whole tree has had its callbacks.
    for (auto& c : o.components_) disableComponent(*c);
    for (auto& c : o.components_) {
        timers_.cancel(c->slotId(), nullptr);
        // Components that never awoke get no onDestroy. Clearing the flag first keeps a nested
        // teardown from calling it twice.
        if (c->awoken_) {
            c->awoken_ = false;
            c->onDestroy();
        }
    }
    for (size_t i = 0; i < o.children_.size(); ++i) tearDown(*o.children_[i]);
}

static size_t countTree(const GameObject& o) {
    size_t n = 1;
    for (size_t i = 0; i < o.childCount(); ++i) n += countTree(*o.child(i));
    return n;
}

void World::destroyNow(GameObject* obj) {
    Ref<GameObject> keep = obj;
    if (!keep) return;
    WorldScope scope(*this);
    obj->destroyQueued_ = true;
    tearDown(*obj);
    if (!keep) return;  // a callback already removed it
    auto& list = obj->parent_ ? obj->parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [obj](auto& u) { return u.get() == obj; });
    if (it == list.end()) return;
    // Counted after the callbacks, so children they added or removed are reflected in the total.
    objectCount_ -= countTree(*obj);
    // Ownership leaves the list before the object is freed, so destructors run while the list is
    // already consistent.
    std::unique_ptr<GameObject> dead = std::move(*it);
    list.erase(it);
    dead.reset();
}

void World::destroyComponentNow(Component* c) {
    Ref<Component> keep = c;
    if (!keep) return;
    WorldScope scope(*this);
    disableComponent(*c);
    timers_.cancel(c->slotId(), nullptr);
    if (c->awoken_) {
        c->awoken_ = false;
        c->onDestroy();
    }
    if (!keep) return;
    auto& list = c->owner_->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& u) { return u.get() == c; });
    if (it != list.end()) list.erase(it);
}

void World::flushDeferred() {
    WorldScope scope(*this);
    // Destruction may queue more destruction (onDestroy destroying others).
    while (!pendingDestroyObjects_.empty() || !pendingDestroyComponents_.empty()) {
        // Works on a moved-out batch, because callbacks may push to the queue; the outer loop
        // picks those up.
        auto comps = std::move(pendingDestroyComponents_);
        pendingDestroyComponents_.clear();
        for (auto& r : comps)
            if (auto* c = r.get()) destroyComponentNow(c);
        auto objs = std::move(pendingDestroyObjects_);
        pendingDestroyObjects_.clear();
        for (auto& r : objs)
            if (auto* o = r.get()) destroyNow(o);
    }
    if (scenePending_) {
        // Cleared before the load, so a loadScene call made during it stays pending for the next
        // flush.
        scenePending_ = false;
        doSceneLoad(pendingScene_);
    }
    // Comes after destruction and scene loading, which both leave null entries. The order of the
    // remaining components is kept.
    for (int i = 0; i < 3; ++i) {
        if (!phaseDirty_[i]) continue;
        auto& l = phaseLists_[i];
        l.erase(std::remove(l.begin(), l.end(), nullptr), l.end());
        phaseDirty_[i] = false;
    }
}

// ---------------------------------------------------------------- scenes

void World::registerScene(const std::string& name, SceneFn build) { scenes_[name] = std::move(build); }

bool World::hasScene(const std::string& name) const { return scenes_.count(name) > 0; }

std::vector<std::string> World::sceneNames() const {
    // Names come out sorted, as scenes_ is an ordered map.
    std::vector<std::string> out;
    for (auto& [n, f] : scenes_) out.push_back(n);
    return out;
}

void World::loadScene(const std::string& name) {
    if (!hasScene(name)) {
        Log::error("no scene named '" + name + "'");
        return;
    }
    // With several requests in one frame, the last one wins.
    pendingScene_ = name;
    scenePending_ = true;
}

void World::loadSceneNow(const std::string& name) {
    if (!hasScene(name)) {
        Log::error("no scene named '" + name + "'");
        return;
    }
    WorldScope scope(*this);
    doSceneLoad(name);
    flushDeferred();
}

void World::doSceneLoad(const std::string& name) {
    for (auto& s : systems_) s->sceneUnloading(*this);
    // Collected first because destroyNow erases from roots_, which would upset a loop over it.
    std::vector<GameObject*> doomed;
    for (auto& r : roots_)
        if (!r->dontDestroy_) doomed.push_back(r.get());
    for (auto* o : doomed) destroyNow(o);
    currentScene_ = name;
    // Survivors stay at the front: with two kept and three built, the new roots are indices 2 to
    // 4, and those are activated below.
    size_t before = roots_.size();
    ++constructionDepth_;
    scenes_[name](*this);
    --constructionDepth_;
    std::vector<Ref<GameObject>> fresh;
    for (size_t i = before; i < roots_.size(); ++i) fresh.push_back(roots_[i].get());
    for (auto& r : fresh)
        if (auto* o = r.get()) activateTree(*o);
    EventStream::emit("scene_loaded", {{"scene", name}});
    Log::info("scene loaded: " + name);
}

// ---------------------------------------------------------------- frame

void World::runFrame(float realDelta) {
    WorldScope scope(*this);
    TimeState& t = time_;
    // Both clocks see the clamped value: a 2 second stall advances them as a third of a second
    // would, and a negative delta counts as zero.
    realDelta = std::clamp(realDelta, 0.0f, 1.0f / 3.0f);
    float scaled = realDelta * t.timeScale;
    ++t.frameCount;
    t.unscaledDeltaTime = realDelta;
    t.unscaledTime += realDelta;

    for (auto& s : systems_) s->frameStart(*this);
    runPendingStarts();

    // Fixed steps from an accumulator in scaled time.
    fixedAccumulator_ += scaled;
    // With a 0.02 step and an empty accumulator, a frame of 0.05 runs two steps and carries 0.01
    // over, giving a pose fraction of 0.5.
    int steps = 0;
    // Lets a step run when rounding leaves the accumulator a hair short. The remainder can then
    // dip just below zero, hence the clamp on the fraction.
    const double eps = 1e-7;
    while (fixedAccumulator_ + eps >= t.fixedDeltaTime && t.fixedDeltaTime > 0) {
        // At the defaults, 12 steps cover 0.24 s; a frame of a third of a second would need 16, so
        // the remaining 0.09 s or so is discarded.
        if (steps >= t.maxFixedStepsPerFrame) {
            fixedAccumulator_ = 0;  // drop time we cannot catch up on
            break;
        }
        fixedAccumulator_ -= t.fixedDeltaTime;
        t.inFixedStep = true;
        t.deltaTime = t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        poses_.stepBegin();
        runPendingStarts();
        phase(2, &Component::fixedUpdate);
        for (auto& s : systems_) s->physicsStep(*this);
        poses_.stepEnd();
        ++t.fixedStepCount;
        ++steps;
    }
    t.inFixedStep = false;
    poses_.setFraction(t.fixedDeltaTime > 0 ? float(std::clamp(fixedAccumulator_ / t.fixedDeltaTime, 0.0, 1.0)) : 0.f);
    // The fixed steps overwrote deltaTime, so the frame's value is put back before update. time
    // advances here too, meaning fixed steps still see the previous frame's reading.
    t.deltaTime = scaled;
    t.time += scaled;

    // Catches components enabled during the fixed steps, which would otherwise miss this frame's
    // update.
    runPendingStarts();
    phase(1, &Component::update);
    timers_.run(t.time, t.unscaledTime, [](Component& c, const std::string& name) {
        const TypeInfo* ti = Reflection::find(typeid(c));
        const MethodInfo* m = ti ? ti->method(name) : nullptr;
        // The call below passes no arguments, so a method that takes some is reported and dropped.
        if (!m || !m->params.empty()) {
            Log::error("delayed call: no method '" + name + "' without arguments on " +
                       (ti ? ti->name : std::string("component")));
            return;
        }
        m->call(&c, {});
    });
    phase(4, &Component::lateUpdate);
    for (auto& s : systems_) s->afterUpdate(*this);
    for (auto& s : systems_) s->render(*this);
    // Runs after render, so objects passed to destroy() this frame keep their callbacks and remain
    // in the world until it has been drawn.
    flushDeferred();
    for (auto& s : systems_) s->frameEnd(*this);
}

}  // namespace tp
