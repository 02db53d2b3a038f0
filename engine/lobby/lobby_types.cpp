/*
 * Looks up an entry in a lobby's key and value list and turns lobby enums into fixed words for
 * display.
 */
#include "engine/lobby/lobby_types.h"

#include <algorithm>

namespace tp {

const std::string* LobbyInfo::find(const std::string& key) const {
    // Binary search, so data must stay sorted by key. With keys "a" and "c", looking for "b" stops
    // at "c", and the equality test below turns that into null. The pointer returned leads into
    // data and holds only until data changes.
    auto it = std::lower_bound(data.begin(), data.end(), key,
                               [](const auto& entry, const std::string& k) { return entry.first < k; });
    return it != data.end() && it->first == key ? &it->second : nullptr;
}

const char* lobbyTypeName(LobbyType t) {
    switch (t) {
        case LobbyType::Private: return "private";
        case LobbyType::FriendsOnly: return "friends";
        case LobbyType::Public: return "public";
        case LobbyType::Invisible: return "invisible";
    }
    // Reached only by a value outside the enumerators, such as a raw byte cast to the type.
    return "?";
}

const char* enterResponseName(LobbyEnterResponse r) {
    switch (r) {
        case LobbyEnterResponse::Success: return "ok";
        case LobbyEnterResponse::DoesNotExist: return "does not exist";
        case LobbyEnterResponse::NotAllowed: return "not allowed";
        case LobbyEnterResponse::Full: return "full";
        case LobbyEnterResponse::Error: return "error";
    }
    return "?";
}

const char* lobbyResultName(LobbyResult r) {
    switch (r) {
        case LobbyResult::Ok: return "ok";
        case LobbyResult::Fail: return "failed";
        case LobbyResult::LimitExceeded: return "limit exceeded";
        case LobbyResult::InvalidParam: return "invalid parameter";
        case LobbyResult::NoConnection: return "no connection";
    }
    return "?";
}

}  // namespace tp
