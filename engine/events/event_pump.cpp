/*
 * Drains SDL's queue into one process-wide handler list; a quit event also reaches the handlers
 * before poll reports it.
 */
#include "engine/events/event_pump.h"

#include "engine/core/listener_list.h"

namespace tp {

namespace {
ListenerList<EventPump::Handler>& handlers() {
    static ListenerList<EventPump::Handler> h;
    return h;
}
}  // namespace

int EventPump::addHandler(Handler h) { return handlers().add(std::move(h)); }
void EventPump::removeHandler(int id) { handlers().remove(id); }
void EventPump::dispatch(const SDL_Event& e) { handlers().call(e); }

bool EventPump::poll() {
    // Without SDL's event subsystem there is nothing to poll, so the program is told to carry on.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return true;
    bool alive = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) alive = false;
        dispatch(e);
    }
    return alive;
}

}  // namespace tp
