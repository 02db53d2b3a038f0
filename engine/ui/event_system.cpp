/*
 * Tracks which widget is selected, hovered and pressed, and turns navigation and pointer input
 * into calls on selectables. Pointer input is resolved against hits_, the target list of the last
 * layout, while navigation asks for a fresh layout first. All selection changes made by input go
 * through setSelectedGameObject(), which notifies the old widget, then the new one, then the
 * listeners. Widgets are held by Ref and looked up again on use, since they can be destroyed
 * between events.
 */
#include "engine/ui/event_system.h"

#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_system.h"

namespace tp {

EventSystem* EventSystem::current() {
    World* w = World::current();
    UiSystem* ui = w ? UiSystem::of(*w) : nullptr;
    return ui ? &ui->eventSystem() : nullptr;
}

Selectable* EventSystem::currentSelectable() const {
    GameObject* o = selected_.get();
    return o ? o->getComponent<Selectable>() : nullptr;
}

InputField* EventSystem::focusedField() const {
    InputField* f = focused_.get();
    return f && f->isFocused() ? f : nullptr;
}

void EventSystem::setSelectedGameObject(GameObject* obj) {
    GameObject* prev = selected_.get();
    if (prev == obj) return;
    selected_ = obj;
    // Clearing keeps the previous object here, which is what restoreSelection() brings back.
    if (obj) lastSelected_ = obj;
    else if (prev) lastSelected_ = prev;
    if (prev)
        if (auto* s = prev->getComponent<Selectable>()) {
            s->selectedChanged(false);
            s->onDeselect.invoke();
        }
    // The old widget's handlers may have moved the selection on again.
    if (selected_.get() != obj) return;
    if (obj)
        if (auto* s = obj->getComponent<Selectable>()) {
            s->selectedChanged(true);
            s->onSelect.invoke();
        }
    if (EventStream::active())
        EventStream::emit("ui_select", {{"path", obj ? obj->path() : std::string()},
                                        {"previous", prev ? prev->path() : std::string()}});
    onSelectionChanged.invoke(prev, obj);
}

void EventSystem::setFocusedField(InputField* f) { focused_ = f; }

bool EventSystem::restoreSelection() {
    if (selected_.get()) return false;
    GameObject* last = lastSelected_.get();
    if (!last) return false;
    setSelectedGameObject(last);
    return true;
}

void EventSystem::validate() {
    // A destroyed selection reads empty; report the loss once.
    if (selected_.id().index != UINT32_MAX && !selected_.get()) {
        // Without the reset, the loss would be reported again on the next call.
        selected_.reset();
        if (EventStream::active()) EventStream::emit("ui_select", {{"path", ""}, {"previous", ""}});
        onSelectionChanged.invoke(nullptr, nullptr);
    }
}

bool EventSystem::navigate(MoveDirection dir) {
    if (!sendNavigationEvents) return false;
    // Panels shown since the last frame take part at once (positions included).
    if (owner_) owner_->relayout();
    Selectable* cur = currentSelectable();
    if (!cur) {
        // The first object is used only when nothing is selected; a selected object without a
        // Selectable makes the move fail.
        if (!selected_.get())
            if (GameObject* first = firstSelectedGameObject.get(); first && first->activeInHierarchy()) {
                setSelectedGameObject(first);
                return true;
            }
        return false;
    }
    // The widget is offered the move first. If it takes it, the selection stays where it is.
    if (cur->isInteractable() && cur->onMove(dir)) return true;
    Selectable* next = cur->findSelectable(dir);
    if (!next) return false;
    setSelectedGameObject(&next->gameObject());
    return true;
}

bool EventSystem::submit() {
    if (!sendNavigationEvents) return false;
    Selectable* cur = currentSelectable();
    if (!cur || !cur->isInteractable()) return false;
    cur->onSubmit();
    return true;
}

GameObject* EventSystem::raycastObject(UiVec2 p) const {
    // Hits are in draw order, so walking backwards meets the topmost first. Objects hidden or
    // destroyed since the layout are passed over, letting the one beneath be hit.
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
        if (!it->rect.contains(p) || (it->clipped && !it->clip.contains(p))) continue;
        if (GameObject* o = it->obj.get(); o && o->activeInHierarchy()) return o;
    }
    return nullptr;
}

Selectable* EventSystem::raycast(UiVec2 p) const {
    // Only the topmost object counts: if neither it nor its parents hold a Selectable, the result
    // is null even when a widget lies below it.
    GameObject* o = raycastObject(p);
    return o ? o->getComponentInParent<Selectable>() : nullptr;
}

void EventSystem::pointerDown(int pointer, UiVec2 p) {
    PointerState& st = pointers_[pointer];
    Selectable* s = raycast(p);
    // Pressing anything but the selected widget clears the selection, even if the press lands on a
    // disabled widget or on nothing.
    if (!s || &s->gameObject() != selected_.get()) setSelectedGameObject(nullptr);
    st.press = s;
    if (!s) return;
    if (s->isInteractable()) {
        // Widgets out of navigation (on-screen pads) are pressed without being selected.
        if (s->navigation.mode != NavigationMode::None) setSelectedGameObject(&s->gameObject());
        // A counter, not a flag, because several pointers can hold one widget at the same time.
        ++s->pressed_;
        s->onPointerPress(p);
        s->onPointerDown.invoke(pointer);
    }
}

void EventSystem::pointerMove(int pointer, UiVec2 p) {
    PointerState& st = pointers_[pointer];
    Selectable* over = raycast(p);
    Selectable* was = st.hover.get();
    if (over != was) {
        // The old and new widgets are adjusted only when the target changes, so each pointer
        // counts once in hovered_ however often it moves.
        if (was && was->hovered_ > 0) --was->hovered_;
        if (over) ++over->hovered_;
        st.hover = over;
    }
    if (Selectable* s = st.press.get(); s && s->isInteractable()) s->onPointerDrag(p);
}

void EventSystem::pointerUp(int pointer, UiVec2 p) {
    auto it = pointers_.find(pointer);
    if (it == pointers_.end()) return;
    Selectable* s = it->second.press.get();
    it->second.press.reset();
    // The mouse, pointer -1, keeps its entry because it goes on hovering after the button is
    // released.
    if (pointer >= 0) {  // a lifted finger hovers nothing
        if (Selectable* h = it->second.hover.get(); h && h->hovered_ > 0) --h->hovered_;
        pointers_.erase(it);
    }
    if (!s || s->pressed_ <= 0) return;
    --s->pressed_;
    // The press count is already lowered here, so a widget disabled during the press doesn't stay
    // pressed; it just gets no callbacks.
    if (!s->isInteractable()) return;
    // Tested before the callbacks, which may move or hide the widget.
    bool inside = raycast(p) == s;
    s->onPointerUp.invoke(pointer);
    s->onPointerRelease(p, inside);
}

}  // namespace tp
