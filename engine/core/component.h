#pragma once
// Behaviour attached to a scene object. The engine calls the lifecycle hooks
// below; see docs/architecture.md ("Frame order") for the exact order.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace tp {

class GameObject;
class Transform;
class World;
class Collider;
class RigidBody;

// What a contact callback receives about the other side.
struct Contact {
    GameObject* other = nullptr;     // object of the other collider
    Collider* otherCollider = nullptr;
    RigidBody* otherBody = nullptr;  // null for static colliders
    Vec3 relativeVelocity;           // this body's velocity minus the other's
    Vec3 point;                      // a contact point in world space
    Vec3 normal;                     // pointing from the other towards this
};

enum class TimeKind { Scaled, Real };

class Component : public Object {
public:
    ~Component() override = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    // The world this component lives in; static helpers (Time::, Physics::)
    // resolve to it while its callbacks run.
    World& world() const;

    // The component's own switch; it runs only while enabled and its object is
    // active in the hierarchy.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Delayed calls by name, in scaled time. The name resolves to a reflected
    // method of this component's type unless a callback is given.
    void invoke(const std::string& method, float delay);
    void invoke(const std::string& name, float delay, std::function<void()> fn);
    void invokeRepeating(const std::string& method, float delay, float rate);
    void invokeRepeating(const std::string& name, float delay, float rate, std::function<void()> fn);
    void cancelInvoke();                          // every pending call of this component
    void cancelInvoke(const std::string& name);   // the pending calls of one name
    bool isInvoking() const;
    bool isInvoking(const std::string& name) const;
    // A wait: fn runs once after `seconds` of scaled or real time, while this
    // component still exists. Not affected by cancelInvoke.
    void wait(float seconds, std::function<void()> fn, TimeKind kind = TimeKind::Scaled);

    // Name of the concrete type as registered for reflection ("" if none).
    std::string_view typeName() const;

    // Lifecycle hooks.
    virtual void awake() {}        // once, when created (on an active object)
    virtual void onEnable() {}     // on becoming active and enabled
    virtual void start() {}        // once, before the first frame or fixed step it takes part in
    virtual void update() {}       // every rendered frame
    virtual void fixedUpdate() {}  // every fixed step, before physics
    virtual void lateUpdate() {}   // every frame, after all update() calls and delayed calls
    virtual void onDisable() {}    // on becoming inactive or disabled
    virtual void onDestroy() {}    // once, at end of frame when destroyed (only if awake ran)
    virtual void onContactBegin(const Contact&) {}
    virtual void onContactStay(const Contact&) {}
    virtual void onTriggerBegin(Collider&) {}
    virtual void onTriggerStay(Collider&) {}

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // onEnable ran and onDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyQueued_ = false;
    uint8_t phaseMask_ = 0;  // which of update/fixed/late the type overrides
};

}  // namespace tp
