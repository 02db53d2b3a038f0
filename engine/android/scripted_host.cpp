/*
 * Answers the host's calls and field reads from a hand-filled map instead of a real device, and
 * reports each of them as an event. Both readers look in the same map, so one setField serves text
 * and boolean reads alike.
 */
#include "engine/android/scripted_host.h"

#include <algorithm>
#include <cctype>

#include "engine/android/host_events.h"

namespace tp {

bool ScriptedHost::call(std::string_view method, const std::optional<std::string>& argument) {
    // Trimmed before the push, so the log never exceeds kKeptCalls: the 257th call drops the
    // first.
    if (calls_.size() >= kKeptCalls) calls_.erase(calls_.begin());
    calls_.push_back({std::string(method), argument});
    emitHostCall(kind(), method, argument, true);
    return true;
}

std::optional<std::string> ScriptedHost::staticString(std::string_view name) {
    auto it = fields_.find(name);
    std::optional<std::string> value;
    if (it != fields_.end()) value = it->second;
    emitHostField(kind(), name, value);
    return value;
}

std::optional<bool> ScriptedHost::boolField(std::string_view name) {
    auto it = fields_.find(name);
    std::optional<bool> value;
    if (it != fields_.end()) {
        std::string lower = it->second;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (lower == "true") value = true;
        else if (lower == "false") value = false;
    }
    // Text that is neither word, such as "1", is reported as no value here, though staticString
    // returns it.
    emitHostField(kind(), name, value ? std::optional<std::string>(*value ? "true" : "false") : std::nullopt);
    return value;
}

void ScriptedHost::setField(const std::string& name, std::optional<std::string> value) {
    if (value) fields_[name] = std::move(*value);
    else fields_.erase(name);
}

}  // namespace tp
