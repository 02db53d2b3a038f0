/*
 * Computes the pixels per canvas unit for a window size and registers the canvas fields for
 * reflection.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace tp {

float Canvas::scaleFor(int w, int h) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return scaleFactor > 0 ? scaleFactor : 1;
    // A 960x1080 window against 1920x1080 gives lw = -1 and lh = 0; a match of 0.5 yields 2^-0.5,
    // about 0.71. The max keeps a zero-sized window out of the logarithm.
    float lw = std::log2(std::max(1, w) / referenceResolution.x);
    float lh = std::log2(std::max(1, h) / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(lw + (lh - lw) * m);
}

void Canvas::reflect(TypeBuilder<Canvas>& t) {
    t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("scaleFactor", &Canvas::scaleFactor)
        .field("sortingOrder", &Canvas::sortingOrder);
}

void CanvasGroup::reflect(TypeBuilder<CanvasGroup>& t) {
    t.field("alpha", &CanvasGroup::alpha).field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

}  // namespace tp
