/*
 * Compares the window's shape with the one last laid out and, when it has flipped, copies the
 * matching Shape into the canvas scaling, the title, the panel area and the camera.
 */
#include "game/menu/MenuLayout.h"

#include "engine/core/application.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace tetrapod {

void MenuLayout::lateUpdate() {
    const int w = tp::Screen::width(), h = tp::Screen::height();
    // A square window counts as landscape. The initial -1 equals neither value, so the first call
    // lays out.
    const int now = h > w ? 1 : 0;
    if (now == portrait_) return;
    portrait_ = now;
    const Shape& s = now ? portrait : landscape;
    if (tp::Canvas* c = canvas.get()) {
        c->referenceResolution = s.reference;
        c->matchWidthOrHeight = s.match;
    }
    auto place = [](tp::GameObject* obj, const Place& p) {
        if (!obj) return;
        tp::RectTransform& rt = tp::rectOf(*obj);
        // With anchors and pivot on one point, the position is an offset from that point of the
        // parent.
        rt.anchorMin = rt.anchorMax = rt.pivot = p.anchor;
        rt.anchoredPosition = p.position;
    };
    place(title.get(), s.title);
    place(panels.get(), s.panels);
    if (tp::GameObject* cam = camera.get()) {
        cam->transform().setPosition(s.cameraPosition);
        cam->transform().lookAt(s.cameraTarget);
    }
}

void MenuLayout::reflect(tp::TypeBuilder<MenuLayout>& t) {
    t.name("MenuLayout").property<bool>("portrait", [](const MenuLayout& l) { return l.isPortrait(); }, nullptr);
}

}  // namespace tetrapod
