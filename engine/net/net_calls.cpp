/*
 * Keeps the process-wide table of remote calls, keyed by the 32-bit hash of their names. Incoming
 * calls are looked up by that hash, and the sorted signature list feeds the registration hash that
 * peers compare.
 */
#include "engine/net/net_calls.h"

#include <algorithm>

#include "engine/core/log.h"

namespace tp::net {

namespace {
std::map<uint32_t, NetCalls::Entry>& table() {
    // Built on first use, so calls registered during static initialisation of other files find it
    // ready.
    static std::map<uint32_t, NetCalls::Entry> t;
    return t;
}
}  // namespace

CallId NetCalls::add(std::string name, CallKind kind, Invoker invoke) {
    uint32_t hash = fnv1a32(name);
    auto [it, fresh] = table().try_emplace(hash, Entry{name, kind, std::move(invoke)});
    if (!fresh && it->second.name != name)
        Log::error("net: calls '" + name + "' and '" + it->second.name + "' share an identifier; '" + name +
                   "' is not registered");
    else if (!fresh)
        it->second = Entry{name, kind, std::move(invoke)};  // registered again: the same call
    return CallId{hash};
}

const NetCalls::Entry* NetCalls::find(uint32_t hash) {
    auto it = table().find(hash);
    return it == table().end() ? nullptr : &it->second;
}

std::vector<std::string> NetCalls::signatures() {
    std::vector<std::string> out;
    for (auto& [hash, e] : table()) out.push_back((e.kind == CallKind::Command ? "command " : "client ") + e.name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace tp::net
