#include "game/publishing/ScrollingText.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"

namespace tetrapod {

// Reads the previous frame's layout (laid out after this runs), so a new text
// settles one frame later.
void ScrollingText::lateUpdate() {
    tp::Text* text = content.get();
    tp::RectTransform* view = viewport.get();
    tp::Scrollbar* scroll = bar.get();
    if (!text || !view || !scroll || !view->laidOut()) return;
    tp::RectTransform* box = text->gameObject().getComponent<tp::RectTransform>();
    if (!box) return;
    const float textHeight = text->text().empty() ? 0 : text->layout().height;  // pixels
    const float viewHeight = view->screenRect().h;
    const float overflow = std::max(0.0f, textHeight - viewHeight);
    scroll->setSize(textHeight > viewHeight ? viewHeight / textHeight : 1);
    const float unitsPerPixel = box->pixelScale().y > 0 ? 1 / box->pixelScale().y : 0;
    box->anchoredPosition.y = -(1 - scroll->value()) * overflow * unitsPerPixel;
}

}  // namespace tetrapod
