// Storage of the small cross-module buses declared in debug_draw.h,
// ui_draw_list.h and control_events.h: one set per world.
#include "engine/core/listener_list.h"

#include "engine/core/control_events.h"
#include "engine/core/debug_draw.h"
#include "engine/core/ui_draw_list.h"
#include "engine/core/world.h"

namespace tp {

namespace {
// Contexts are fetched by type, so this wrapper gives the debug lines a slot of their own in each
// world instead of sharing one with any other vector of lines.
struct DebugLines {
    std::vector<DebugLine> lines;
};
struct ControlListeners {
    ListenerList<ControlEvents::Listener> list;
};
}  // namespace

// Lines pile up until clear() is called. Adding one may move the vector's storage, so do not keep
// pointers or iterators into lines() across this call.
void DebugDraw::line(Vec3 a, Vec3 b, uint32_t rgba) { currentContext<DebugLines>().lines.push_back({a, b, rgba}); }
const std::vector<DebugLine>& DebugDraw::lines() { return currentContext<DebugLines>().lines; }
void DebugDraw::clear() { currentContext<DebugLines>().lines.clear(); }
// Names the world explicitly, for callers that must not depend on which world is current.
const std::vector<DebugLine>& DebugDraw::lines(World& w) { return w.context<DebugLines>().lines; }
void DebugDraw::clear(World& w) { w.context<DebugLines>().lines.clear(); }

UiDrawList& uiDrawList() { return currentContext<UiDrawList>(); }
UiDrawList& uiDrawList(World& w) { return w.context<UiDrawList>(); }

// The returned id comes from the current world's list, so removeListener must run with the same
// world current, or be given that world explicitly.
int ControlEvents::addListener(Listener l) { return currentContext<ControlListeners>().list.add(std::move(l)); }
void ControlEvents::removeListener(int id) { currentContext<ControlListeners>().list.remove(id); }
void ControlEvents::publish(const ControlEvent& e) { currentContext<ControlListeners>().list.call(e); }
int ControlEvents::addListener(World& w, Listener l) { return w.context<ControlListeners>().list.add(std::move(l)); }
void ControlEvents::removeListener(World& w, int id) { w.context<ControlListeners>().list.remove(id); }
void ControlEvents::publish(World& w, const ControlEvent& e) { w.context<ControlListeners>().list.call(e); }

}  // namespace tp
