#pragma once
// An anchored rectangle, the layout of one widget object under a Canvas.
// Units are canvas units (the canvas' reference resolution); y points down and
// (0,0) is the parent's top-left corner, so anchors (0,0)-(1,1) span the whole
// parent. The object's transform scale (x, y) scales the rectangle and its
// children about the pivot, which is what pop-in animations use.

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/ui_types.h"

namespace tp {

class RectTransform : public Component {
public:
    UiVec2 anchorMin{0.5f, 0.5f};
    UiVec2 anchorMax{0.5f, 0.5f};
    UiVec2 pivot{0.5f, 0.5f};
    UiVec2 anchoredPosition;  // pivot relative to the anchors' reference point
    UiVec2 sizeDelta{100, 100};  // size beyond the anchors' span

    // Anchors at one point of the parent (0..1 each), a fixed size, pivot there too.
    void place(UiVec2 anchor, UiVec2 position, UiVec2 size);
    // Fills the parent, inset by `left`, `top`, `right`, `bottom` canvas units.
    void stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);

    // Rectangle in the parent's local canvas units, given the parent's size.
    UiRect localRect(UiVec2 parentSize) const;

    // Result of the last layout pass, in screen pixels (scale and parents applied).
    const UiRect& screenRect() const { return screenRect_; }
    // Canvas units to pixels at this object (canvas scale times transform scales).
    UiVec2 pixelScale() const { return pixelScale_; }
    bool laidOut() const { return laidOut_; }

    // Set by the widget system's layout pass.
    void setLayoutResult(UiRect screen, UiVec2 pixelScale) {
        screenRect_ = screen;
        pixelScale_ = pixelScale;
        laidOut_ = true;
    }

    static void reflect(TypeBuilder<RectTransform>& t);

private:
    UiRect screenRect_;
    UiVec2 pixelScale_{1, 1};
    bool laidOut_ = false;
};

// The RectTransform of an object, added when it has none.
RectTransform& rectOf(GameObject& obj);

}  // namespace tp
