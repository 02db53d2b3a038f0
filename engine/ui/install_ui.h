#pragma once
// Wires the widget system into the runtime: the system, its console commands
// and the platform event pump. Only the runtime includes this (it includes SDL).

#include "engine/console/console.h"
#include "engine/events/event_pump.h"
#include "engine/ui/ui_system.h"

namespace tp {

inline void installUi(World& world, Console& console) {
    UiSystem& ui = UiSystem::install(world, &console);
    UiSystem* p = &ui;
    int id = EventPump::addHandler([p](const SDL_Event& e) { p->handleSdlEvent(e); });
    ui.setDetach([id] { EventPump::removeHandler(id); });
}

}  // namespace tp
