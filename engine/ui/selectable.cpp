/*
 * Decides whether a widget can be used, which graphic shows its state and which neighbour a
 * directional move reaches. The neighbour search tries the explicit reference first, then scores
 * the event system's list of selectables by their screen rectangles. It therefore depends on the
 * rectangles and the list that the layout pass last produced.
 */
#include "engine/ui/selectable.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace tp {

bool Selectable::isInteractable() const { return interactable_ && isActiveAndEnabled(); }

Graphic* Selectable::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().getComponent<Graphic>();
}

bool Selectable::isSelected() const {
    UiSystem* ui = UiSystem::of(gameObject().world());
    return ui && ui->eventSystem().currentSelectedGameObject() == &gameObject();
}

void Selectable::onEnable() {}

// Clears the pointer counts, so a widget disabled while hovered or pressed does not come back with
// that state.
void Selectable::onDisable() {
    hovered_ = 0;
    pressed_ = 0;
}

Selectable* Selectable::findSelectable(MoveDirection dir) const {
    const Ref<Selectable>* explicitRef = nullptr;
    switch (dir) {
        case MoveDirection::Up: explicitRef = &navigation.selectOnUp; break;
        case MoveDirection::Down: explicitRef = &navigation.selectOnDown; break;
        case MoveDirection::Left: explicitRef = &navigation.selectOnLeft; break;
        case MoveDirection::Right: explicitRef = &navigation.selectOnRight; break;
    }
    // This check precedes the mode check, so an explicit neighbour works even with mode None. One
    // that is not interactable falls through to the automatic search.
    if (Selectable* s = explicitRef->get(); s && s->isInteractable()) return s;
    if (navigation.mode == NavigationMode::None) return nullptr;
    UiSystem* ui = UiSystem::of(gameObject().world());
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!ui || !rt) return nullptr;

    // The neighbour ahead whose centre lies most nearly along the direction and
    // nearest, seen from the edge of this widget that faces it.
    UiVec2 d = dir == MoveDirection::Left ? UiVec2{-1, 0}
             : dir == MoveDirection::Right ? UiVec2{1, 0}
             : dir == MoveDirection::Up ? UiVec2{0, -1} : UiVec2{0, 1};
    const UiRect& r = rt->screenRect();
    // Middle of the facing edge: moving right from a widget 100 wide centred at x 200 starts at x
    // 250.
    UiVec2 from = r.center() + UiVec2{d.x * r.w * 0.5f, d.y * r.h * 0.5f};
    Selectable* best = nullptr;
    float bestScore = -1;
    for (auto& ref : ui->eventSystem().selectables()) {
        Selectable* s = ref.get();
        if (!s || s == this || !s->isInteractable() || s->navigation.mode == NavigationMode::None) continue;
        auto* srt = s->gameObject().getComponent<RectTransform>();
        if (!srt) continue;
        UiVec2 v = srt->screenRect().center() - from;
        float dot = v.x * d.x + v.y * d.y;
        // Drops centres behind or level with the edge, and also v = 0, which would divide by zero
        // below.
        if (dot <= 0) continue;
        // Equals the cosine of the angle divided by the distance. Moving right, an offset of (100,
        // 0) scores 0.01 and (100, 100) scores 0.005; on a tie the first in the list stays.
        float score = dot / (v.x * v.x + v.y * v.y);
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

void Selectable::reflect(TypeBuilder<Selectable>& t) {
    t.property<bool>("interactable", [](const Selectable& s) { return s.interactable(); },
                     [](Selectable& s, bool on) { s.setInteractable(on); });
}

}  // namespace tp
