#include "engine/core/log.h"

#include <cstdio>
#include <map>

namespace tp {

namespace {
struct LogState {
    bool enabled = true;
    bool toStderr = true;
    int nextId = 1;
    std::map<int, Log::Listener> listeners;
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
    if (!s.enabled) return;
    if (s.toStderr)
        std::fprintf(stderr, "[%.*s] %.*s\n", int(logLevelName(level).size()), logLevelName(level).data(),
                     int(text.size()), text.data());
    // Copy: a listener may remove itself.
    auto ls = s.listeners;
    for (auto& [id, l] : ls) l(level, text);
}

void Log::setEnabled(bool on) { state().enabled = on; }
bool Log::enabled() { return state().enabled; }
void Log::setPrintToStderr(bool on) { state().toStderr = on; }

int Log::addListener(Listener l) {
    auto& s = state();
    int id = s.nextId++;
    s.listeners[id] = std::move(l);
    return id;
}

void Log::removeListener(int id) { state().listeners.erase(id); }

}  // namespace tp
