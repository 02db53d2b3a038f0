/*
 * On a change of window size, picks the tall or wide Shape, places the side section, then shrinks
 * the panel until it fits the canvas units the window holds.
 */
#include "game/menu/PanelFit.h"

#include <algorithm>

#include "engine/core/application.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace tetrapod {

void PanelFit::lateUpdate() {
    const int w = tp::Screen::width(), h = tp::Screen::height();
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    const Shape& s = h > w ? portrait : landscape;
    tp::RectTransform& rt = tp::rectOf(gameObject());
    rt.sizeDelta = s.size;
    if (tp::GameObject* part = side.get()) tp::rectOf(*part).anchoredPosition = s.sidePlace;

    // Canvas units the window holds, from the nearest canvas above.
    const tp::Canvas* canvas = nullptr;
    // The search starts at the parent. With no canvas found, one unit counts as one pixel.
    for (tp::GameObject* up = gameObject().parent(); up && !canvas; up = up->parent())
        canvas = up->getComponent<tp::Canvas>();
    const float pixels = canvas && w > 0 && h > 0 ? canvas->scaleFor(w, h) : 1;
    // The tighter axis decides: 1280x720 at one pixel per unit with a 1000x900 panel gives
    // min(1.23, 0.77), so 0.77.
    const float room = std::min(float(w) / pixels * margin / s.size.x, float(h) / pixels * margin / s.size.y);
    scale_ = std::clamp(room, 0.1f, 1.0f);
    gameObject().transform().setLocalScale({scale_, scale_, 1});
}

void PanelFit::reflect(tp::TypeBuilder<PanelFit>& t) {
    t.name("PanelFit").property<float>("fitScale", [](const PanelFit& p) { return p.fitScale(); }, nullptr);
}

}  // namespace tetrapod
