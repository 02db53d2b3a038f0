/*
 * Draws a rectangle, whole or in part, as a quad or a triangle fan. The fill amount picks the
 * path: full or Simple images take one quad, an empty fill draws nothing, and the rest crop or
 * sweep the rectangle. Texture coordinates are cut along with the shape, so a partial fill reveals
 * the picture instead of squeezing it.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "engine/ui/ui_draw_builder.h"

namespace tp {

// The finite check comes first because clamp would let NaN through; infinity also becomes 0, not
// 1.
void Image::setFillAmount(float f) { fillAmount_ = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f; }

void Image::populate(UiDrawBuilder& out, const UiRect& r, UiColor mul, float) {
    uint32_t rgba = (color * mul).rgba();
    const UiTexture* tex = texture.get();
    if (type == ImageType::Simple || fillAmount_ >= 1) {
        out.quad(tex, r, 0, 0, 1, 1, rgba);
        return;
    }
    float f = fillAmount_;
    if (f <= 0) return;
    switch (fillMethod) {
        // With origin 1, width 200 and fill 0.25, the quad covers the last 50 units and u runs
        // from 0.75 to 1.
        case FillMethod::Horizontal:
            if (fillOrigin == 0) out.quad(tex, {r.x, r.y, r.w * f, r.h}, 0, 0, f, 1, rgba);
            else out.quad(tex, {r.right() - r.w * f, r.y, r.w * f, r.h}, 1 - f, 0, 1, 1, rgba);
            return;
        case FillMethod::Vertical:
            if (fillOrigin == 0) out.quad(tex, {r.x, r.bottom() - r.h * f, r.w, r.h * f}, 0, 1 - f, 1, 1, rgba);
            else out.quad(tex, {r.x, r.y, r.w, r.h * f}, 0, 0, 1, f, rgba);
            return;
        case FillMethod::Radial360: {
            // A fan from the centre, clockwise from the top, its rim on the rectangle.
            UiVec2 c = r.center();
            float hw = r.w * 0.5f, hh = r.h * 0.5f;
            // Follows the ray at angle a to whichever side it meets first; the huge fallback rules
            // out a side the ray runs parallel to.
            auto rim = [&](float a) {
                float dx = std::sin(a), dy = -std::cos(a);
                float t = std::min(std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e30f,
                                   std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e30f);
                float x = c.x + dx * t, y = c.y + dy * t;
                return UiVertex{x, y, r.w > 0 ? (x - r.x) / r.w : 0, r.h > 0 ? (y - r.y) / r.h : 0, rgba};
            };
            float end = f * 2 * kPi;
            // Corner angles so the rim follows the corners exactly.
            float corner = std::atan2(hw, hh);
            float stops[] = {corner, kPi - corner, kPi + corner, 2 * kPi - corner};
            // At most seven are used: centre, start, four corners and end. Half of a square gives
            // centre, top, two right corners and bottom.
            UiVertex pts[8];
            int n = 0;
            pts[n++] = {c.x, c.y, 0.5f, 0.5f, rgba};
            pts[n++] = rim(0);
            for (float s : stops)
                if (s < end) pts[n++] = rim(s);
            pts[n++] = rim(end);
            out.fan(tex, pts, n);
            return;
        }
    }
}

void Image::reflect(TypeBuilder<Image>& t) {
    // The amount goes through its setter to stay in range, and setting the colour keeps the
    // current alpha.
    t.property<float>("fillAmount", [](const Image& i) { return i.fillAmount(); },
                      [](Image& i, float f) { i.setFillAmount(f); })
        .field("fillOrigin", &Image::fillOrigin)
        .property<bool>("raycastTarget", [](const Image& i) { return i.raycastTarget; },
                        [](Image& i, bool on) { i.raycastTarget = on; })
        .property<Vec3>("color", [](const Image& i) { return Vec3{i.color.r, i.color.g, i.color.b}; },
                        [](Image& i, Vec3 v) { i.color = {v.x, v.y, v.z, i.color.a}; })
        .property<float>("alpha", [](const Image& i) { return i.color.a; }, [](Image& i, float a) { i.color.a = a; });
}

}  // namespace tp
