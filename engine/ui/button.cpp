/*
 * Runs a button's click: a refused press returns false with no effect, otherwise the ui_click
 * event goes out before onClick, whose handlers may change the object.
 */
#include "engine/ui/button.h"

#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"
#include "engine/core/game_object.h"

namespace tp {

bool Button::press() {
    if (!isInteractable()) return false;
    if (EventStream::active()) EventStream::emit("ui_click", {{"path", gameObject().path()}});
    onClick.invoke();
    return true;
}

void Button::reflect(TypeBuilder<Button>& t) {
    t.base<Selectable>().method("press", &Button::press);
}

}  // namespace tp
