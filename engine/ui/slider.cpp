/*
 * Keeps a number between two limits and mirrors it in the anchors of a fill and a handle. Moves
 * and drags go through setValue, which stores the result of clampValue and notifies on a change.
 * lateUpdate then reads the normalized value, so the visuals follow whichever setter was used.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace tp {

float Slider::clampValue(float v) const {
    if (!std::isfinite(v)) v = minValue;
    // std::clamp needs its lower bound first, so the limits are ordered here in case minValue is
    // the larger.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setValueWithoutNotify(float v) { value_ = clampValue(v); }

void Slider::setValue(float v) {
    float n = clampValue(v);
    if (n == value_) return;
    value_ = n;
    onValueChanged.invoke(value_);
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero, so such a slider reports 0.
    return maxValue == minValue ? 0 : (value_ - minValue) / (maxValue - minValue);
}

void Slider::setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f)); }

bool Slider::onMove(MoveDirection d) {
    if (d != MoveDirection::Left && d != MoveDirection::Right) return false;
    // A fractional step keeps the sign of the range: from 10 down to 0 it is -1, so Right still
    // heads for maxValue.
    float step = wholeNumbers ? 1 : (maxValue - minValue) * 0.1f;
    setValue(value_ + (d == MoveDirection::Right ? step : -step));
    return true;
}

void Slider::onPointerDrag(UiVec2 p) {
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt || rt->screenRect().w <= 0) return;
    const UiRect& r = rt->screenRect();
    setNormalizedValue((p.x - r.x) / r.w);
}

void Slider::lateUpdate() {
    float t = normalizedValue();
    if (RectTransform* f = fillRect.get()) {
        // Writes just the x anchors and keeps the y anchors as set up. A value of 4 in 0..10 puts
        // the fill's right edge at 0.4.
        f->anchorMin = {0, f->anchorMin.y};
        f->anchorMax = {t, f->anchorMax.y};
    }
    if (RectTransform* h = handleRect.get()) {
        h->anchorMin = {t, h->anchorMin.y};
        h->anchorMax = {t, h->anchorMax.y};
    }
}

void Slider::reflect(TypeBuilder<Slider>& t) {
    t.base<Selectable>()
        .property<float>("value", [](const Slider& s) { return s.value(); }, [](Slider& s, float v) { s.setValue(v); })
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers);
}

}  // namespace tp
