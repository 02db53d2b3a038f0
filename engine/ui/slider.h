#pragma once
// A value between min and max shown by a fill and a handle; left and right
// change it while selected, a pointer drags it.

#include "engine/core/handle.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace tp {

class Slider : public Selectable {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect;    // stretched from the left to the value
    Ref<RectTransform> handleRect;  // placed at the value

    float value() const { return value_; }
    // Clamps (and rounds for whole numbers); runs onValueChanged on a change.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float t);

    UiEvent<float> onValueChanged;

    bool onMove(MoveDirection d) override;
    void onPointerPress(UiVec2 p) override { onPointerDrag(p); }
    void onPointerDrag(UiVec2 p) override;
    void lateUpdate() override;  // keeps fill and handle on the value

    static void reflect(TypeBuilder<Slider>& t);

private:
    float clampValue(float v) const;
    float value_ = 0;
};

}  // namespace tp
