#pragma once
// A push button: a click (pointer press and release over it) or a submit while
// selected runs onClick, unless the button is not interactable.

#include "engine/ui/selectable.h"

namespace tp {

class Button : public Selectable {
public:
    UiEvent<> onClick;

    // Presses the button as a click would; false (and nothing runs) when it is
    // not interactable or not on an active object.
    bool press();

    void onSubmit() override { press(); }
    void onPointerRelease(UiVec2, bool inside) override {
        if (inside) press();
    }
    static void reflect(TypeBuilder<Button>& t);
};

}  // namespace tp
