#pragma once
// Base of everything a widget object draws (images, labels). A Selectable
// tints its target graphic through `tint` without touching `color`.

#include "engine/core/component.h"
#include "engine/ui/ui_types.h"

namespace tp {

class UiDrawBuilder;

class Graphic : public Component {
public:
    UiColor color = UiColor::white();
    bool raycastTarget = true;  // receives pointer hits

    UiColor tint() const { return tint_; }
    void setTint(UiColor c) { tint_ = c; }

    // Adds this graphic's triangles for the given screen rectangle; `mul` holds
    // the tint and the alpha of enclosing groups.
    virtual void populate(UiDrawBuilder& out, const UiRect& screen, UiColor mul, float pixelsPerUnit) = 0;

private:
    UiColor tint_ = UiColor::white();
};

}  // namespace tp
