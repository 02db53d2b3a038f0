/*
 * Turns host calls and field reads into JSON records for the event stream, doing nothing while no
 * stream is active.
 */
#include "engine/android/host_events.h"

#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"

namespace tp {

void emitHostCall(std::string_view host, std::string_view method, const std::optional<std::string>& argument,
                  bool answered) {
    // Tested first so that no strings are copied and no JSON is built when nobody listens.
    if (!EventStream::active()) return;
    nlohmann::json j = {{"host", std::string(host)}, {"method", std::string(method)}, {"answered", answered}};
    // A missing argument becomes null, which keeps it distinct from an empty text, written as "".
    j["argument"] = argument ? nlohmann::json(*argument) : nlohmann::json(nullptr);
    EventStream::emit("android_call", j);
}

void emitHostField(std::string_view host, std::string_view field, const std::optional<std::string>& value) {
    if (!EventStream::active()) return;
    nlohmann::json j = {{"host", std::string(host)}, {"field", std::string(field)}};
    j["value"] = value ? nlohmann::json(*value) : nlohmann::json(nullptr);
    EventStream::emit("android_field", j);
}

}  // namespace tp
