#pragma once
// A long text read through a window: the scroll bar's value (1 the top, 0 the
// bottom) slides the text within its masked viewport, and the bar's handle
// shows how much of the text the window holds.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"

namespace tp {
class RectTransform;
class Scrollbar;
class Text;
}

namespace tetrapod {

class ScrollingText : public tp::Component {
public:
    tp::Ref<tp::Text> content;             // stretched over the viewport
    tp::Ref<tp::RectTransform> viewport;   // carries the mask
    tp::Ref<tp::Scrollbar> bar;

    void lateUpdate() override;
    static void reflect(tp::TypeBuilder<ScrollingText>&) {}
};

}  // namespace tetrapod
