#pragma once
// Keeps a panel inside the window: in a portrait window its side section
// (the settings panel's key buttons) moves below the main one and the panel
// takes its tall size; whatever still does not fit is scaled down about the
// panel's centre. Checked every frame, changed only when the window's size does.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/ui/ui_types.h"

namespace tetrapod {

class PanelFit : public tp::Component {
public:
    struct Shape {
        tp::UiVec2 size;        // the panel's size in canvas units
        tp::UiVec2 sidePlace;   // the side section's position (top-left anchored)
    };
    tp::Ref<tp::GameObject> side;  // empty: the panel only scales
    Shape landscape, portrait;
    float margin = 0.96f;          // of the window's width and height at most

    float fitScale() const { return scale_; }

    void start() override { lateUpdate(); }
    void lateUpdate() override;
    static void reflect(tp::TypeBuilder<PanelFit>& t);

private:
    int width_ = -1, height_ = -1;
    float scale_ = 1;
};

}  // namespace tetrapod
