#pragma once
// The selection system of one world: the current selection, navigation among
// selectables, submit, and pointer (mouse and touch) presses on widgets.

#include <map>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_types.h"

namespace tp {

class GameObject;
class InputField;
class UiSystem;
class World;

class EventSystem {
public:
    // The selection system of the running world (null when it has no widget system).
    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    Selectable* currentSelectable() const;
    // Selects `obj` (null clears). Runs onSelectionChanged on a change.
    void setSelectedGameObject(GameObject* obj);
    void clearSelection() { setSelectedGameObject(nullptr); }
    // The last object that was selected before the selection was cleared or lost.
    GameObject* lastSelectedGameObject() const { return lastSelected_.get(); }
    // Puts the last lost selection back; false when there is none (or it is gone).
    bool restoreSelection();
    // Selected by a navigation key when nothing is selected.
    Ref<GameObject> firstSelectedGameObject;

    // (previous, now); both may be null.
    UiEvent<GameObject*, GameObject*> onSelectionChanged;

    // Keyboard and gamepad navigation; false when nothing moved.
    bool navigate(MoveDirection dir);
    // Presses the selected button / starts or ends editing of the selected field.
    bool submit();
    bool sendNavigationEvents = true;

    // Pointers: the mouse is pointer -1, touches their finger number.
    void pointerDown(int pointer, UiVec2 screen);
    void pointerMove(int pointer, UiVec2 screen);
    void pointerUp(int pointer, UiVec2 screen);
    // The selectable under a screen point (topmost graphic hit, then its parents).
    Selectable* raycast(UiVec2 screen) const;
    GameObject* raycastObject(UiVec2 screen) const;

    // The input field being edited, if any.
    InputField* focusedField() const;
    void setFocusedField(InputField* f);

    const std::vector<Ref<Selectable>>& selectables() const { return selectables_; }

    // A pointer target of the last layout.
    struct Hit {
        Ref<GameObject> obj;
        UiRect rect;
        UiRect clip;
        bool clipped = false;
    };

private:
    friend class Selectable;
    friend class UiSystem;
    void validate();  // drops a selection that became inactive or was destroyed

    struct PointerState {
        Ref<Selectable> hover;
        Ref<Selectable> press;
    };

    UiSystem* owner_ = nullptr;
    Ref<GameObject> selected_;
    Ref<GameObject> lastSelected_;
    Ref<InputField> focused_;
    std::vector<Ref<Selectable>> selectables_;
    std::vector<Hit> hits_;  // pointer targets in draw order, from the last layout
    std::map<int, PointerState> pointers_;
};

}  // namespace tp
