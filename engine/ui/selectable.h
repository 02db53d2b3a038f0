#pragma once
// Base of the widgets the selection system can select and navigate to.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_types.h"

namespace tp {

enum class MoveDirection { Left, Up, Right, Down };

// Tints applied to the target graphic by state (multiplied by its own colour).
struct ColorBlock {
    UiColor normalColor{1, 1, 1, 1};
    UiColor highlightedColor{0.96f, 0.96f, 0.96f, 1};
    UiColor pressedColor{0.78f, 0.78f, 0.78f, 1};
    UiColor selectedColor{0.96f, 0.96f, 0.96f, 1};
    UiColor disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
};

// Automatic finds neighbours by position; a set explicit neighbour wins over
// the automatic one in its direction. None: not reachable by navigation.
enum class NavigationMode { None, Automatic };

struct Navigation {
    NavigationMode mode = NavigationMode::Automatic;
    Ref<class Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;
};

class Selectable : public Component {
public:
    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }
    // Interactable, enabled and on an active object.
    bool isInteractable() const;

    Ref<Graphic> targetGraphic;  // empty: the Graphic on the same object
    ColorBlock colors;
    Navigation navigation;

    UiEvent<> onSelect, onDeselect;
    // Raw pointer presses and releases (the on-screen leg buttons hold them).
    UiEvent<int> onPointerDown, onPointerUp;

    // The neighbour a move in `dir` reaches, or null.
    Selectable* findSelectable(MoveDirection dir) const;

    bool isHighlighted() const { return hovered_ > 0; }
    bool isPressed() const { return pressed_ > 0; }
    bool isSelected() const;

    // Hooks for the subclasses.
    virtual void onSubmit() {}
    // A navigation key while selected; true when the widget used it itself.
    virtual bool onMove(MoveDirection) { return false; }
    virtual void onPointerPress(UiVec2) {}
    virtual void onPointerDrag(UiVec2) {}
    // `inside`: released over the widget (a click).
    virtual void onPointerRelease(UiVec2, bool) {}
    virtual void selectedChanged(bool) {}

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Selectable>& t);

    Graphic* graphic() const;

private:
    friend class EventSystem;
    friend class UiSystem;
    bool interactable_ = true;
    int hovered_ = 0;  // pointers over it
    int pressed_ = 0;  // pointers pressed on it
};

}  // namespace tp
