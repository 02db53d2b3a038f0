/*
 * Compares the screen's aspect ratio with the canvas's reference, at start and again in each
 * lateUpdate, so a rotated or resized screen is followed.
 */
#include "game/content/publishing/FitCanvas.h"

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace tetrapod {

void FitCanvas::fit() {
    auto* canvas = gameObject().getComponent<tp::Canvas>();
    const int w = tp::Screen::width(), h = tp::Screen::height();
    // Leaves the last match value in place when there is no canvas or a size is not positive,
    // which also keeps both divisions below from dividing by zero.
    if (!canvas || w <= 0 || h <= 0 || canvas->referenceResolution.y <= 0) return;
    const float reference = canvas->referenceResolution.x / canvas->referenceResolution.y;
    canvas->matchWidthOrHeight = float(w) / float(h) < reference ? 0.0f : 1.0f;
}

}  // namespace tetrapod
