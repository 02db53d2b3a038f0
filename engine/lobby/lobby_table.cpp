/*
 * Keeps the lobbies and enforces who may create, join, change, invite to and find them. Membership
 * is stored twice, in join order in each lobby and as a set per user in byUser_, and create(),
 * join() and leave() must update both together. index_ maps a key and value to the lobbies that
 * have them; setData() and leave() keep it in step, and search() relies on it. Nothing here sends
 * messages: the return values tell the caller what to report.
 */
#include "engine/lobby/lobby_table.h"

#include <algorithm>

namespace tp {

namespace {
// Lets lobbiesOf() return a reference for a user without lobbies, with no entry made in byUser_.
const std::set<uint64_t> kNone;

size_t dataBytes(const LobbyInfo& info) {
    size_t n = 0;
    for (auto& [k, v] : info.data) n += k.size() + v.size();
    return n;
}
}  // namespace

LobbyTable::Created LobbyTable::create(uint64_t user, LobbyType type, int memberLimit) {
    if (memberLimit < 1 || memberLimit > kMaxLobbyMembers || uint8_t(type) >= kLobbyTypeCount)
        return {LobbyResult::InvalidParam};
    if (lobbies_.size() >= limits_.maxLobbies || lobbiesOf(user).size() >= limits_.maxLobbiesPerUser)
        return {LobbyResult::LimitExceeded};
    uint64_t id = kLobbyIdBase | nextLobby_;
    // Ids are never reused while the service runs (2^32 lobbies is out of reach).
    if (++nextLobby_ == 0) nextLobby_ = 1;
    Lobby& l = lobbies_[id];
    l.info.id = id;
    l.info.owner = user;
    l.info.type = type;
    l.info.joinable = true;
    l.info.members = 1;
    l.info.memberLimit = uint16_t(memberLimit);
    // The owner is always members.front(): here as the only member, later through leave().
    l.members.push_back(user);
    byUser_[user].insert(id);
    return {LobbyResult::Ok, id};
}

// The order of checks decides the answer: an existing member succeeds even in a closed or full
// lobby, while an invitation opens a lobby of a restricted type but not a closed or full one. The
// invitation is used up only after all checks pass.
LobbyEnterResponse LobbyTable::join(uint64_t user, uint64_t lobby) {
    auto it = lobbies_.find(lobby);
    if (it == lobbies_.end()) return LobbyEnterResponse::DoesNotExist;
    Lobby& l = it->second;
    if (isMember(user, lobby)) return LobbyEnterResponse::Success;
    if (!l.info.joinable) return LobbyEnterResponse::NotAllowed;
    bool open = l.info.type == LobbyType::Public || l.info.type == LobbyType::Invisible;
    if (!open && !l.invited.count(user)) return LobbyEnterResponse::NotAllowed;
    if (l.members.size() >= l.info.memberLimit) return LobbyEnterResponse::Full;
    if (lobbiesOf(user).size() >= limits_.maxLobbiesPerUser) return LobbyEnterResponse::Error;
    l.invited.erase(user);
    l.members.push_back(user);
    l.info.members = uint16_t(l.members.size());
    byUser_[user].insert(lobby);
    return LobbyEnterResponse::Success;
}

LobbyTable::Left LobbyTable::leave(uint64_t user, uint64_t lobby) {
    Left out;
    auto it = lobbies_.find(lobby);
    if (it == lobbies_.end()) return out;
    Lobby& l = it->second;
    auto m = std::find(l.members.begin(), l.members.end(), user);
    if (m == l.members.end()) return out;
    out.wasMember = true;
    l.members.erase(m);
    // The entry exists, as the user was found among the members; empty sets are erased so byUser_
    // holds only users with lobbies.
    auto u = byUser_.find(user);
    u->second.erase(lobby);
    if (u->second.empty()) byUser_.erase(u);
    if (l.members.empty()) {
        // Must come before the erase: k and v live in the lobby, and an id left in index_ would
        // make lobbies_.at() throw in search().
        for (auto& [k, v] : l.info.data) indexRemove(lobby, k, v);
        lobbies_.erase(it);
        out.removed = true;
        return out;
    }
    l.info.members = uint16_t(l.members.size());
    // With members 7, 9, 12 in join order and owner 7 leaving, 9 becomes the owner. If another
    // member leaves, newOwner keeps its default.
    if (l.info.owner == user) {
        // The longest-standing member takes over.
        l.info.owner = l.members.front();
        out.newOwner = l.info.owner;
    }
    return out;
}

std::vector<uint64_t> LobbyTable::leaveAll(uint64_t user) {
    std::vector<uint64_t> remaining;
    // A copy, because leave() erases from the very set lobbiesOf() refers to.
    std::set<uint64_t> mine = lobbiesOf(user);
    for (uint64_t lobby : mine)
        if (!leave(user, lobby).removed) remaining.push_back(lobby);
    return remaining;
}

std::string LobbyTable::setData(uint64_t user, uint64_t lobby, const std::string& key, const std::string& value,
                                LobbyErrorCode& code) {
    auto it = lobbies_.find(lobby);
    if (it == lobbies_.end() || !isMember(user, lobby)) {
        code = LobbyErrorCode::NotMember;
        return "not a member of that lobby";
    }
    LobbyInfo& info = it->second.info;
    if (info.owner != user) {
        code = LobbyErrorCode::NotOwner;
        return "only the lobby's owner writes its data";
    }
    code = LobbyErrorCode::Refused;
    if (key.empty() || key.size() > kMaxLobbyKeyBytes) return "a key has 1 to 255 bytes";
    if (value.size() > kMaxLobbyValueBytes) return "a value has at most 8192 bytes";
    // info.data is sorted by key; pos is the match or the place where inserting keeps the order.
    auto pos = std::lower_bound(info.data.begin(), info.data.end(), key,
                                [](const auto& e, const std::string& k) { return e.first < k; });
    bool exists = pos != info.data.end() && pos->first == key;
    // An empty value deletes the key, and deleting a missing one succeeds.
    if (value.empty()) {
        if (exists) {
            indexRemove(lobby, key, pos->second);
            info.data.erase(pos);
        }
        return "";
    }
    // Replacing a 10-byte value under a 3-byte key with 20 bytes, in 1000 bytes of data: 1000 + 3
    // + 20 - 13 = 1010. Adding first keeps the unsigned sum from going below 0.
    size_t after = dataBytes(info) + key.size() + value.size() - (exists ? key.size() + pos->second.size() : 0);
    if (after > kMaxLobbyDataBytes) return "the lobby's data would exceed 16384 bytes";
    if (!exists && info.data.size() >= kMaxLobbyKeys) return "a lobby holds at most 64 keys";
    if (exists) {
        // The old value is part of the index key, so its entry must go before the value is
        // overwritten.
        indexRemove(lobby, key, pos->second);
        pos->second = value;
    } else {
        info.data.insert(pos, {key, value});
    }
    indexAdd(lobby, key, value);
    return "";
}

std::string LobbyTable::setJoinable(uint64_t user, uint64_t lobby, bool joinable, LobbyErrorCode& code) {
    auto it = lobbies_.find(lobby);
    if (it == lobbies_.end() || !isMember(user, lobby)) {
        code = LobbyErrorCode::NotMember;
        return "not a member of that lobby";
    }
    if (it->second.info.owner != user) {
        code = LobbyErrorCode::NotOwner;
        return "only the lobby's owner sets whether it is joinable";
    }
    // Closing keeps members and invitations, but join() turns newcomers away and search() hides
    // the lobby until it is reopened.
    it->second.info.joinable = joinable;
    return "";
}

std::string LobbyTable::invite(uint64_t from, uint64_t lobby, uint64_t to, LobbyErrorCode& code) {
    auto it = lobbies_.find(lobby);
    if (it == lobbies_.end() || !isMember(from, lobby)) {
        code = LobbyErrorCode::NotMember;
        return "only a member invites to a lobby";
    }
    code = LobbyErrorCode::Refused;
    if (from == to) return "cannot invite oneself";
    if (isMember(to, lobby)) return "already a member";
    Lobby& l = it->second;
    // A repeated invitation adds nothing to the set, so it passes even when the limit is reached.
    if (!l.invited.count(to) && l.invited.size() >= limits_.maxInvitesPerLobby) return "too many open invitations";
    l.invited.insert(to);
    return "";
}

bool LobbyTable::listed(const Lobby& l, const std::vector<LobbyFilter>& filters) const {
    const LobbyInfo& info = l.info;
    if (info.type != LobbyType::Public && info.type != LobbyType::Invisible) return false;
    if (!info.joinable || info.members >= info.memberLimit) return false;
    for (auto& f : filters) {
        if (f.kind != LobbyFilter::Kind::StringEqual) continue;
        const std::string* v = info.find(f.key);
        // A key never written reads as "", as GetLobbyData answers.
        if (v ? *v != f.value : !f.value.empty()) return false;
    }
    return true;
}

// Looks up the first non-empty equality filter in index_ and lets listed() test the candidates
// against all filters. An empty filter value cannot use the index, since it matches lobbies that
// lack the key, and those have no entry.
std::vector<uint64_t> LobbyTable::search(const std::vector<LobbyFilter>& filters) const {
    std::vector<uint64_t> out;
    const LobbyFilter* indexed = nullptr;
    for (auto& f : filters)
        if (f.kind == LobbyFilter::Kind::StringEqual && !f.value.empty()) {
            indexed = &f;
            break;
        }
    if (indexed) {
        auto it = index_.find({indexed->key, indexed->value});
        if (it == index_.end()) return out;
        for (uint64_t id : it->second) {  // ids ascend: oldest first
            if (!listed(lobbies_.at(id), filters)) continue;
            out.push_back(id);
            if (out.size() >= limits_.maxResults) break;
        }
        return out;
    }
    // Without a usable filter the lobbies are scanned one by one until maxResults matches are
    // found.
    for (auto& [id, l] : lobbies_) {
        if (!listed(l, filters)) continue;
        out.push_back(id);
        if (out.size() >= limits_.maxResults) break;
    }
    return out;
}

void LobbyTable::indexAdd(uint64_t lobby, const std::string& key, const std::string& value) {
    if (value.size() <= kMaxLobbyKeyBytes) index_[{key, value}].insert(lobby);
}

void LobbyTable::indexRemove(uint64_t lobby, const std::string& key, const std::string& value) {
    if (value.size() > kMaxLobbyKeyBytes) return;
    auto it = index_.find({key, value});
    if (it == index_.end()) return;
    it->second.erase(lobby);
    // Dropping empty sets keeps index_ to the pairs that some lobby holds now.
    if (it->second.empty()) index_.erase(it);
}

const LobbyTable::Lobby* LobbyTable::find(uint64_t lobby) const {
    auto it = lobbies_.find(lobby);
    return it == lobbies_.end() ? nullptr : &it->second;
}

bool LobbyTable::isMember(uint64_t user, uint64_t lobby) const { return lobbiesOf(user).count(lobby) > 0; }

// A user in no lobby shares none even with itself, so ResolvePeer tests for one's own id
// separately.
bool LobbyTable::shareLobby(uint64_t a, uint64_t b) const {
    const auto& la = lobbiesOf(a);
    const auto& lb = lobbiesOf(b);
    for (uint64_t id : la)
        if (lb.count(id)) return true;
    return false;
}

const std::set<uint64_t>& LobbyTable::lobbiesOf(uint64_t user) const {
    auto it = byUser_.find(user);
    return it == byUser_.end() ? kNone : it->second;
}

}  // namespace tp
