// Storage of the small cross-module buses declared in debug_draw.h,
// ui_draw_list.h and control_events.h.
#include "engine/core/listener_list.h"

#include "engine/core/control_events.h"
#include "engine/core/debug_draw.h"
#include "engine/core/ui_draw_list.h"

namespace tp {

namespace {
std::vector<DebugLine>& debugLines() {
    static std::vector<DebugLine> l;
    return l;
}
ListenerList<ControlEvents::Listener>& controlListeners() {
    static ListenerList<ControlEvents::Listener> c;
    return c;
}
}  // namespace

void DebugDraw::line(Vec3 a, Vec3 b, uint32_t rgba) { debugLines().push_back({a, b, rgba}); }
const std::vector<DebugLine>& DebugDraw::lines() { return debugLines(); }
void DebugDraw::clear() { debugLines().clear(); }

UiDrawList& uiDrawList() {
    static UiDrawList l;
    return l;
}

int ControlEvents::addListener(Listener l) { return controlListeners().add(std::move(l)); }
void ControlEvents::removeListener(int id) { controlListeners().remove(id); }
void ControlEvents::publish(const ControlEvent& e) { controlListeners().call(e); }

}  // namespace tp
