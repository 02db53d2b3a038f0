/*
 * Delivers each log line synchronously, inside the caller's write, to listeners and stderr, using
 * one process-wide state that is built on first use, so even static initialisers can log.
 */
#include "engine/core/log.h"

#include <cstdio>
#include "engine/core/listener_list.h"

namespace tp {

namespace {
struct LogState {
    bool enabled = true;
    bool toStderr = true;
    ListenerList<Log::Listener> listeners;
    ListenerList<Log::Listener> alwaysListeners;
};
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

std::string_view logLevelName(LogLevel l) {
    switch (l) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::write(LogLevel level, std::string_view text) {
    auto& s = state();
    // Must stay ahead of the switch test, or these listeners would miss lines while the log is
    // off.
    s.alwaysListeners.call(level, text);
    if (!s.enabled) return;
    // The precision bounds each print, since a string_view need not end in a null.
    if (s.toStderr)
        std::fprintf(stderr, "[%.*s] %.*s\n", int(logLevelName(level).size()), logLevelName(level).data(),
                     int(text.size()), text.data());
    s.listeners.call(level, text);
}

void Log::setEnabled(bool on) { state().enabled = on; }
bool Log::enabled() { return state().enabled; }
void Log::setPrintToStderr(bool on) { state().toStderr = on; }

// Ids are kept apart by sign, so one removeListener serves both lists.
int Log::addListener(Listener l, bool hearsWhenOff) {
    // List ids start at 1, so the first of each kind gets -1 and 1, and 0 is never issued.
    return hearsWhenOff ? -state().alwaysListeners.add(std::move(l)) : state().listeners.add(std::move(l));
}
void Log::removeListener(int id) {
    if (id < 0) state().alwaysListeners.remove(-id);
    else state().listeners.remove(id);
}

}  // namespace tp
