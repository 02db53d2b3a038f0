/*
 * Turns directional moves and pointer positions into a value from 0 to 1, and places a handle
 * rectangle to match. Both input paths end in setValue, which clamps, snaps and notifies, but
 * leaves the handle alone. lateUpdate derives the handle's anchors from value, size and direction,
 * so a change from either path shows at the next lateUpdate.
 */
#include "engine/ui/scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace tp {

bool Scrollbar::vertical() const {
    return direction == ScrollbarDirection::BottomToTop || direction == ScrollbarDirection::TopToBottom;
}

void Scrollbar::setValue(float v) {
    if (!std::isfinite(v)) return;
    v = std::clamp(v, 0.0f, 1.0f);
    // Snaps to evenly spaced stops, both ends included: with 5 steps, 0.3 becomes round(1.2) / 4 =
    // 0.25. This comes before the comparison below, so a drag that stays on one stop notifies
    // nobody.
    if (numberOfSteps > 1) v = std::round(v * float(numberOfSteps - 1)) / float(numberOfSteps - 1);
    if (v == value_) return;
    value_ = v;
    onValueChanged.invoke(value_);
}

void Scrollbar::setSize(float s) {
    if (std::isfinite(s)) size_ = std::clamp(s, 0.0f, 1.0f);
}

bool Scrollbar::onMove(MoveDirection d) {
    bool along = vertical() ? (d == MoveDirection::Up || d == MoveDirection::Down)
                            : (d == MoveDirection::Left || d == MoveDirection::Right);
    if (!along) return false;
    float step = numberOfSteps > 1 ? 1.0f / float(numberOfSteps - 1) : 0.1f;
    // Up counts as towards the end because BottomToTop has its 1 at the top; the two reversed
    // directions flip the sign.
    bool towardsEnd = d == MoveDirection::Right || d == MoveDirection::Up;
    bool reversed = direction == ScrollbarDirection::RightToLeft || direction == ScrollbarDirection::TopToBottom;
    setValue(value_ + ((towardsEnd != reversed) ? step : -step));
    return true;
}

void Scrollbar::onPointerDrag(UiVec2 p) {
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return;
    const UiRect& r = rt->screenRect();
    float len = vertical() ? r.h : r.w;
    // The distance the handle can travel. A handle of size 1 has none, and the return below avoids
    // dividing by zero.
    float room = len * (1 - size_);
    if (room <= 0) return;
    float pos = vertical() ? p.y - r.y : p.x - r.x;  // from the top / left
    // Centres the handle on the pointer: a bar 200 long with size 0.2 has room 160, so a pointer
    // at 100 gives (100 - 20) / 160 = 0.5.
    float t = std::clamp((pos - len * size_ * 0.5f) / room, 0.0f, 1.0f);
    switch (direction) {
        case ScrollbarDirection::LeftToRight: setValue(t); break;
        case ScrollbarDirection::RightToLeft: setValue(1 - t); break;
        case ScrollbarDirection::TopToBottom: setValue(t); break;
        case ScrollbarDirection::BottomToTop: setValue(1 - t); break;
    }
}

void Scrollbar::lateUpdate() {
    RectTransform* h = handleRect.get();
    if (!h) return;
    // Handle span along the bar, 0 = top / left.
    float start = 0;
    // Inverse of the mapping in onPointerDrag: value 0.5 with size 0.2 starts at 0.4 and ends at
    // 0.6.
    switch (direction) {
        case ScrollbarDirection::LeftToRight: case ScrollbarDirection::TopToBottom: start = value_ * (1 - size_); break;
        case ScrollbarDirection::RightToLeft: case ScrollbarDirection::BottomToTop: start = (1 - value_) * (1 - size_); break;
    }
    if (vertical()) {
        h->anchorMin = {0, start};
        h->anchorMax = {1, start + size_};
    } else {
        h->anchorMin = {start, 0};
        h->anchorMax = {start + size_, 1};
    }
}

void Scrollbar::reflect(TypeBuilder<Scrollbar>& t) {
    t.base<Selectable>()
        .property<float>("value", [](const Scrollbar& s) { return s.value(); }, [](Scrollbar& s, float v) { s.setValue(v); })
        .property<float>("size", [](const Scrollbar& s) { return s.size(); }, [](Scrollbar& s, float v) { s.setSize(v); });
}

}  // namespace tp
