#include "engine/core/event_stream.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/world.h"

namespace tp {

namespace {
struct Sinks {
    int next = 1;
    std::map<int, EventStream::Sink> sinks;
};
Sinks& sinks() {
    static Sinks s;
    return s;
}
}  // namespace

void EventStream::emit(const std::string& type, const nlohmann::json& fields) {
    auto& s = sinks();
    if (s.sinks.empty()) return;
    nlohmann::json j;
    j["event"] = type;
    World* w = World::current();
    j["frame"] = w ? w->time().frameCount : 0;
    j["time"] = w ? w->time().time : 0.0;
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) j[it.key()] = it.value();
    std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    auto copy = s.sinks;
    for (auto& [id, sink] : copy) sink(line);
}

void EventStream::emit(const std::string& type) { emit(type, nlohmann::json::object()); }

int EventStream::addSink(Sink s) {
    auto& st = sinks();
    int id = st.next++;
    st.sinks[id] = std::move(s);
    return id;
}

void EventStream::removeSink(int id) { sinks().sinks.erase(id); }
bool EventStream::active() { return !sinks().sinks.empty(); }

}  // namespace tp
