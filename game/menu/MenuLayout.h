#pragma once
// Keeps a front-end screen readable in landscape windows and in phone-shaped
// portrait ones: the canvas scales to the short side, the title, the panel
// area and the camera take the places the window's shape gives them, so the
// display chair stays visible beside (landscape) or above (portrait) the panels.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/ui/ui_types.h"

namespace tp {
class Canvas;
}

namespace tetrapod {

class MenuLayout : public tp::Component {
public:
    struct Place {
        tp::UiVec2 anchor;
        tp::UiVec2 position;
    };
    struct Shape {
        tp::UiVec2 reference;  // canvas reference resolution
        float match = 0.5f;    // 0 width .. 1 height
        Place title, panels;
        tp::Vec3 cameraPosition, cameraTarget;
    };

    tp::Ref<tp::Canvas> canvas;
    tp::Ref<tp::GameObject> title, panels, camera;
    Shape landscape, portrait;

    bool isPortrait() const { return portrait_ == 1; }

    void start() override { lateUpdate(); }
    void lateUpdate() override;
    static void reflect(tp::TypeBuilder<MenuLayout>& t);

private:
    int portrait_ = -1;  // -1 before the first layout
};

}  // namespace tetrapod
