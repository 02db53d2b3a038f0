/*
 * Drains SDL's event queue and passes each event to the handlers of one process-wide table, in the
 * order they were added.
 */
#include "engine/platform/event_pump.h"

#include <map>

namespace tp {

namespace {
struct Handlers {
    int next = 1;
    std::map<int, EventPump::Handler> byId;
};
Handlers& handlers() {
    static Handlers h;
    return h;
}
}  // namespace

int EventPump::addHandler(Handler h) {
    auto& s = handlers();
    int id = s.next++;
    s.byId[id] = std::move(h);
    return id;
}

void EventPump::removeHandler(int id) { handlers().byId.erase(id); }

void EventPump::dispatch(const SDL_Event& e) {
    // A handler may add or remove handlers while it runs; iterating over a copy keeps the loop
    // valid, though one removed midway still gets this event.
    auto copy = handlers().byId;
    for (auto& [id, h] : copy) h(e);
}

bool EventPump::poll() {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return true;
    bool alive = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The quit event does not end the loop: handlers see it and the rest of the queue.
        if (e.type == SDL_QUIT) alive = false;
        dispatch(e);
    }
    return alive;
}

}  // namespace tp
