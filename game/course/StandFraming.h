#pragma once
// Keeps an object (the chair chooser's display stand) in front of the main
// camera, as far away as it must be to fit the screen's width: close on a
// wide screen, further off on a tall phone screen, so the stand always fills
// about the same share of the view. A veil round the camera (its sibling)
// is sized to stand just beyond it.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"

namespace tetrapod {

class StandFraming : public tp::Component {
public:
    float size = 1.6f;        // scene: the framed content's width and depth (stand units)
    float height = 1.3f;      // scene: its height, plinth included
    float unit = 0.4f;        // scene: metres per stand unit (small and close: no level wall gets between)
    float tiltDegrees = 14;   // scene: how far the stand leans its top towards the camera
    float widthShare = 0.86f;  // scene: share of the screen's width the content may take
    float heightShare = 0.34f;  // scene: share of its height
    float raise = 0.1f;      // scene: content centre above the screen centre, in screen heights
    float veilBeyond = 1.4f;  // scene: the veil's distance beyond the stand's centre (stand units)
    tp::Ref<tp::GameObject> veil;  // scene, may be absent: a unit sphere about the camera

    // Distance (stand units) at which the content fits a view of `aspect`
    // (width / height) and vertical field of view `fovDegrees`.
    float distanceFor(float aspect, float fovDegrees) const;

    void start() override;
    void lateUpdate() override;

    static void reflect(tp::TypeBuilder<StandFraming>& t);

private:
    void frame();
};

}  // namespace tetrapod
