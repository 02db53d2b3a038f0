// Storage of the small cross-module buses declared in debug_draw.h,
// ui_draw_list.h and control_events.h.
#include <map>

#include "engine/core/control_events.h"
#include "engine/core/debug_draw.h"
#include "engine/core/ui_draw_list.h"

namespace tp {

namespace {
std::vector<DebugLine>& debugLines() {
    static std::vector<DebugLine> l;
    return l;
}
struct ControlListeners {
    int next = 1;
    std::map<int, ControlEvents::Listener> byId;
};
ControlListeners& controlListeners() {
    static ControlListeners c;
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

int ControlEvents::addListener(Listener l) {
    auto& c = controlListeners();
    int id = c.next++;
    c.byId[id] = std::move(l);
    return id;
}

void ControlEvents::removeListener(int id) { controlListeners().byId.erase(id); }

void ControlEvents::publish(const ControlEvent& e) {
    auto copy = controlListeners().byId;
    for (auto& [id, l] : copy) l(e);
}

}  // namespace tp
