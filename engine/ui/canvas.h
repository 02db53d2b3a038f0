#pragma once
// Screen-space roots of widget trees, and modifiers that act on a subtree.

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/ui_types.h"

namespace tp {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// Lays its subtree out over the whole screen. With ScaleWithScreenSize the
// reference resolution is scaled to the window: the factor blends the width and
// height ratios (logarithmically) by matchWidthOrHeight, 0 width .. 1 height.
class Canvas : public Component {
public:
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    UiVec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1;  // ConstantPixelSize only
    int sortingOrder = 0;   // higher draws on top and receives pointers first

    // Pixels per canvas unit for a screen of this size.
    float scaleFor(int screenWidth, int screenHeight) const;

    static void reflect(TypeBuilder<Canvas>& t);
};

// Multiplies the alpha of every graphic below it; fades of whole banners.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool blocksRaycasts = true;  // false: pointers pass through the subtree
    static void reflect(TypeBuilder<CanvasGroup>& t);
};

// Clips the drawing (and pointer hits) of its descendants to its rectangle.
class RectMask : public Component {
public:
    static void reflect(TypeBuilder<RectMask>&) {}
};

}  // namespace tp
