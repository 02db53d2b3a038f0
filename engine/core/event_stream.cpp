/*
 * Sends each event to the attached sinks as one line of JSON. With no sink attached, emit returns
 * before building anything; otherwise it stamps the event from the current world, adds the
 * caller's fields and passes the finished line to the shared sink list.
 */
#include "engine/core/event_stream.h"

#include "engine/core/listener_list.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/world.h"

namespace tp {

namespace {
ListenerList<EventStream::Sink>& sinks() {
    static ListenerList<EventStream::Sink> s;
    return s;
}
}  // namespace

void EventStream::emit(const std::string& type, const nlohmann::json& fields) {
    auto& s = sinks();
    if (s.empty()) return;
    nlohmann::json j;
    j["event"] = type;
    World* w = World::current();
    j["frame"] = w ? w->time().frameCount : 0;
    j["time"] = w ? w->time().time : 0.0;
    // Merged after the stamps, so a field named "event", "frame" or "time" replaces the stamp.
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) j[it.key()] = it.value();
    // Invalid UTF-8 is replaced; the default handler would throw.
    std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    s.call(line);
}

void EventStream::emit(const std::string& type) { emit(type, nlohmann::json::object()); }

EventStream::Sink EventStream::fileSink(std::FILE* f) {
    // Shared because std::function may copy the lambda, and the copies must agree on whether the
    // failure was reported.
    auto reported = std::make_shared<bool>(false);
    return [f, reported](const std::string& line) {
        errno = 0;
        bool ok = std::fputs(line.c_str(), f) >= 0 && std::fputc('\n', f) != EOF && std::fflush(f) == 0;
        if (ok || *reported) return;
        *reported = true;
        std::clearerr(f);
        std::fprintf(stderr, "error: cannot write the event stream: %s; further events are lost\n",
                     errno ? std::strerror(errno) : "write failed");
    };
}

int EventStream::addSink(Sink s) { return sinks().add(std::move(s)); }
void EventStream::removeSink(int id) { sinks().remove(id); }
bool EventStream::active() { return !sinks().empty(); }

}  // namespace tp
