#pragma once
// Polls the window system's events once per frame and hands each one to every
// registered handler in registration order (input, widgets, the window).
// Engine-internal: game code never sees SDL types.

#include <SDL.h>

#include <functional>

namespace tp {

class EventPump {
public:
    using Handler = std::function<void(const SDL_Event&)>;
    static int addHandler(Handler h);
    static void removeHandler(int id);
    // Drains SDL's queue; returns false once a quit event arrived.
    static bool poll();
    // Hands one event to the handlers as if it had been polled (tests, console).
    static void dispatch(const SDL_Event& e);
};

}  // namespace tp
