#pragma once
// A scroll bar: value 0..1 along its direction and a handle of `size` (0..1).
// Vertical bars run bottom to top, so value 1 is the top.

#include "engine/core/handle.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace tp {

enum class ScrollbarDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Scrollbar : public Selectable {
public:
    ScrollbarDirection direction = ScrollbarDirection::BottomToTop;
    Ref<RectTransform> handleRect;

    float value() const { return value_; }
    void setValue(float v);  // clamped 0..1; onValueChanged on a change
    float size() const { return size_; }
    void setSize(float s);   // clamped 0..1
    int numberOfSteps = 0;   // 0: continuous

    UiEvent<float> onValueChanged;

    bool onMove(MoveDirection d) override;
    void onPointerPress(UiVec2 p) override { onPointerDrag(p); }
    void onPointerDrag(UiVec2 p) override;
    void lateUpdate() override;

    static void reflect(TypeBuilder<Scrollbar>& t);

private:
    bool vertical() const;
    float value_ = 0, size_ = 0.2f;
};

}  // namespace tp
