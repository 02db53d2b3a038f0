// The lobby client's calls: each checks what it can locally (the same rules
// as the service) and sends its request; a call that cannot be sent is
// answered at the next runCallbacks.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/lobby/lobby_client.h"

namespace tp {

// One call brings two notifications on success, created and then entered. The size is checked as
// an int before it is narrowed: the cast alone would turn -1 into 65535.
void LobbyClient::createLobby(LobbyType type, int maxMembers) {
    if (!initialised()) {
        local_.push_back([this] { deliverCreated({LobbyResult::NoConnection, 0}); });
        return;
    }
    if (maxMembers < 1 || maxMembers > kMaxLobbyMembers || uint8_t(type) >= kLobbyTypeCount) {
        local_.push_back([this] { deliverCreated({LobbyResult::InvalidParam, 0}); });
        return;
    }
    LobbyMessage m;
    m.type = LobbyMsg::CreateLobby;
    m.code = uint8_t(type);
    m.number = uint16_t(maxMembers);
    sendRequest(m, Pending{Kind::Create});
}

// Only the owner, while in the lobby, may write. The local copy changes at once, and true means
// the request was queued, not confirmed. An empty value removes the key.
bool LobbyClient::setLobbyData(uint64_t lobby, const std::string& key, const std::string& value) {
    auto it = known_.find(lobby);
    if (!initialised() || it == known_.end() || !in_.count(lobby) || it->second.owner != user_) return false;
    if (key.empty() || key.size() > kMaxLobbyKeyBytes || value.size() > kMaxLobbyValueBytes) return false;
    // The same rules as the service, so what this client shows is what it keeps.
    LobbyInfo& info = it->second;
    // Counts the other keys only, so a replaced value is not counted twice. With Code=AB12 and
    // Map=Ice, setting Code to XY gives 6 + 4 + 2 = 12 bytes. Removals skip both limits.
    size_t total = 0;
    for (auto& [k, v] : info.data) total += k == key ? 0 : k.size() + v.size();
    const std::string* old = info.find(key);
    if (!value.empty() && (total + key.size() + value.size() > kMaxLobbyDataBytes ||
                           (!old && info.data.size() >= kMaxLobbyKeys)))
        return false;
    // data is kept sorted by key, so this finds either the key's entry or the place to insert it:
    // with Code and Map stored, Host goes before Map. Records from absorb() must be sorted too, or
    // pos would name the wrong entry.
    auto pos = std::lower_bound(info.data.begin(), info.data.end(), key,
                                [](const auto& e, const std::string& k) { return e.first < k; });
    if (old && value.empty())
        info.data.erase(pos);
    else if (old)
        pos->second = value;
    else if (!value.empty())
        info.data.insert(pos, {key, value});
    LobbyMessage m;
    m.type = LobbyMsg::SetLobbyData;
    m.lobby = lobby;
    m.key = key;
    m.value = value;
    sendRequest(m, std::nullopt);
    return true;
}

// Reads the stored record without a request, so listed lobbies work too. An unknown lobby and a
// missing key both give "".
std::string LobbyClient::getLobbyData(uint64_t lobby, const std::string& key) const {
    auto it = known_.find(lobby);
    if (it == known_.end()) return "";
    const std::string* v = it->second.find(key);
    return v ? *v : "";
}

// The flag is written locally first, and absorb() keeps it over the service's copy while this user
// stays the owner.
bool LobbyClient::setLobbyJoinable(uint64_t lobby, bool joinable) {
    auto it = known_.find(lobby);
    if (!initialised() || it == known_.end() || !in_.count(lobby) || it->second.owner != user_) return false;
    it->second.joinable = joinable;
    LobbyMessage m;
    m.type = LobbyMsg::SetLobbyJoinable;
    m.lobby = lobby;
    m.code = joinable ? 1 : 0;
    sendRequest(m, std::nullopt);
    return true;
}

void LobbyClient::joinLobby(uint64_t lobby) {
    if (!initialised() || !isLobbyId(lobby)) {
        // Chosen now rather than in the lambda, since the connection may have changed by the time
        // the answer is delivered.
        LobbyEnterResponse r = initialised() ? LobbyEnterResponse::DoesNotExist : LobbyEnterResponse::Error;
        local_.push_back([this, lobby, r] { deliverEntered({lobby, r}); });
        return;
    }
    LobbyMessage m;
    m.type = LobbyMsg::JoinLobby;
    m.lobby = lobby;
    sendRequest(m, Pending{Kind::Join, lobby});
}

// Takes effect at once, without waiting for the service. No connection check is needed because
// shutdown() empties in_. The record stays in known_ if the last list still has the lobby.
void LobbyClient::leaveLobby(uint64_t lobby) {
    if (!in_.erase(lobby)) return;
    pruneKnown();
    LobbyMessage m;
    m.type = LobbyMsg::LeaveLobby;
    m.lobby = lobby;
    sendRequest(m, std::nullopt);
}

int LobbyClient::getNumLobbyMembers(uint64_t lobby) const {
    auto it = known_.find(lobby);
    return it == known_.end() ? 0 : it->second.members;
}

uint64_t LobbyClient::lobbyOwner(uint64_t lobby) const {
    auto it = known_.find(lobby);
    return it == known_.end() ? 0 : it->second.owner;
}

// Any member may invite, not just the owner; true means only that the request was made.
bool LobbyClient::inviteUserToLobby(uint64_t lobby, uint64_t user) {
    if (!initialised() || !in_.count(lobby) || !isUserId(user)) return false;
    LobbyMessage m;
    m.type = LobbyMsg::InviteUser;
    m.lobby = lobby;
    m.user = user;
    sendRequest(m, std::nullopt);
    return true;
}

// Filters gather here until the next requestLobbyList(). A refused one is only logged, so that
// search runs without it and may match more lobbies.
void LobbyClient::addRequestLobbyListStringFilter(const std::string& key, const std::string& value) {
    if (key.empty() || key.size() > kMaxLobbyKeyBytes || value.size() > kMaxLobbyKeyBytes) {
        Log::warning("lobby list filter refused: a key has 1 to 255 bytes, a compared value at most 255");
        return;
    }
    if (filters_.size() >= kMaxListFilters) {
        Log::warning("lobby list filter refused: at most 8 filters a request");
        return;
    }
    filters_.push_back({LobbyFilter::Kind::StringEqual, key, value});
}

void LobbyClient::addRequestLobbyListDistanceFilter(LobbyDistance distance) {
    if (uint8_t(distance) >= kLobbyDistanceCount || filters_.size() >= kMaxListFilters) {
        Log::warning("lobby list distance filter refused");
        return;
    }
    LobbyFilter f;
    f.kind = LobbyFilter::Kind::Distance;
    f.distance = distance;
    filters_.push_back(f);
}

void LobbyClient::requestLobbyList() {
    LobbyMessage m;
    m.type = LobbyMsg::RequestLobbyList;
    // Taken before the connection check, so a request that cannot be sent uses up its filters too
    // and they do not carry over into the next search.
    m.filters = std::move(filters_);
    filters_.clear();
    if (!initialised()) {
        // lastList_ is emptied on delivery, so getLobbyByIndex() serves the old list until then.
        local_.push_back([this] {
            lastList_.clear();
            deliverMatchList({0});
        });
        return;
    }
    sendRequest(m, Pending{Kind::List});
}

uint64_t LobbyClient::getLobbyByIndex(int index) const {
    return index >= 0 && size_t(index) < lastList_.size() ? lastList_[size_t(index)] : 0;
}

// Stored even while offline: the hello sent by the next init() carries it.
void LobbyClient::setPeerPort(uint16_t port) {
    settings_.peerPort = port;
    if (!initialised()) return;
    LobbyMessage m;
    m.type = LobbyMsg::SetPeerPort;
    m.port = port;
    sendRequest(m, std::nullopt);
}

void LobbyClient::resolvePeer(uint64_t user, std::function<void(std::optional<PeerAddress>)> done) {
    if (!initialised() || !isUserId(user)) {
        local_.push_back([done = std::move(done)] {
            if (done) done(std::nullopt);
        });
        return;
    }
    LobbyMessage m;
    m.type = LobbyMsg::ResolvePeer;
    m.user = user;
    Pending p{Kind::Resolve};
    p.resolved = std::move(done);
    sendRequest(m, std::move(p));
}

void LobbyClient::verifyTicket(uint64_t user, std::span<const uint8_t> ticket,
                               std::function<void(bool ok, const std::string& reason)> done) {
    std::string refusal;
    if (!initialised())
        refusal = "the lobby service is unreachable";
    else if (ticket.size() > kMaxTicketBytes)
        refusal = "a ticket has at most 64 bytes";
    if (!refusal.empty()) {
        local_.push_back([done = std::move(done), refusal] {
            if (done) done(false, refusal);
        });
        return;
    }
    LobbyMessage m;
    m.type = LobbyMsg::VerifyTicket;
    m.user = user;
    // Copied, so the caller's buffer need only last for this call.
    m.bytes.assign(ticket.begin(), ticket.end());
    Pending p{Kind::Verify};
    p.verified = std::move(done);
    sendRequest(m, std::move(p));
}

}  // namespace tp
