/*
 * Connects a component to the world of its owning object. Enabling and disabling are recorded
 * here, while the world carries out the change for a component that is awake on an active object.
 * All delayed calls, by name or by callback, pass through scheduleCall into the world's timers,
 * and cancelling or querying finds them by the component's slotId. Most of these methods
 * dereference the owner, so they need a component already attached to an object.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace tp {

World& Component::world() const { return owner_->world(); }

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The new flag is kept even when this returns early. An inactive object or a component that
    // has not awoken gets no enable or disable step from here.
    if (!owner_ || !owner_->activeInHierarchy() || !awoken_) return;
    if (on) owner_->world().enableComponent(*this);
    else owner_->world().disableComponent(*this);
}

std::string_view Component::typeName() const {
    // typeid on the dereferenced object gives the concrete derived type, not Component, so each
    // registered subclass finds its own name.
    const TypeInfo* t = Reflection::find(typeid(*this));
    return t ? std::string_view(t->name) : std::string_view();
}

static void scheduleCall(Component& c, std::string name, float delay, float repeat, std::function<void()> fn,
                         bool isInvoke, TimeKind kind) {
    World& w = c.gameObject().world();
    Timers::Call call;
    call.owner = &c;
    call.name = std::move(name);
    call.fn = std::move(fn);
    // The delay is handed over relative, with the current time of the matching clock passed beside
    // it: invoke("x", 2) at scaled time 10 passes due 2 and now 10.
    call.due = delay;
    call.repeat = repeat;
    call.isInvoke = isInvoke;
    double now = kind == TimeKind::Scaled ? w.time().time : w.time().unscaledTime;
    w.timers().schedule(std::move(call), kind, now);
}

void Component::invoke(const std::string& method, float delay) {
    // A repeat of -1 marks a one-time call, and the null callback leaves the method to be found by
    // its name.
    scheduleCall(*this, method, delay, -1, nullptr, true, TimeKind::Scaled);
}
void Component::invoke(const std::string& name, float delay, std::function<void()> fn) {
    scheduleCall(*this, name, delay, -1, std::move(fn), true, TimeKind::Scaled);
}
void Component::invokeRepeating(const std::string& method, float delay, float rate) {
    scheduleCall(*this, method, delay, rate, nullptr, true, TimeKind::Scaled);
}
void Component::invokeRepeating(const std::string& name, float delay, float rate, std::function<void()> fn) {
    scheduleCall(*this, name, delay, rate, std::move(fn), true, TimeKind::Scaled);
}
// A null name pointer selects the calls of every name, while the overload below passes the address
// of one name.
void Component::cancelInvoke() { owner_->world().timers().cancel(slotId(), nullptr); }
void Component::cancelInvoke(const std::string& name) { owner_->world().timers().cancel(slotId(), &name); }
bool Component::isInvoking() const { return owner_->world().timers().isInvoking(slotId(), nullptr); }
bool Component::isInvoking(const std::string& name) const {
    return owner_->world().timers().isInvoking(slotId(), &name);
}
void Component::wait(float seconds, std::function<void()> fn, TimeKind kind) {
    // A wait has no name and passes isInvoke as false, which sets it apart from the invoke calls.
    scheduleCall(*this, "", seconds, -1, std::move(fn), false, kind);
}

}  // namespace tp
