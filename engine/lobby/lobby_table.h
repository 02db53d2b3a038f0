#pragma once
// The service's lobbies and who is in them, without any networking: every
// rule of the lobby semantics lives here (owner-only writes, member limits,
// what is listed, join answers, invitations, ownership passing, removal of
// empty lobbies), so it can be tested and measured on its own.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/lobby/lobby_protocol.h"
#include "engine/lobby/lobby_types.h"

namespace tp {

struct LobbyTableLimits {
    size_t maxLobbies = 10000;
    size_t maxLobbiesPerUser = 4;  // lobbies a user is a member of at once
    size_t maxResults = 50;        // lobbies in one list answer
    size_t maxInvitesPerLobby = kMaxLobbyMembers;
};

class LobbyTable {
public:
    struct Lobby {
        LobbyInfo info;
        std::vector<uint64_t> members;  // in joining order; the owner is one of them
        std::set<uint64_t> invited;
    };

    explicit LobbyTable(LobbyTableLimits limits = {}) : limits_(limits) {}

    struct Created {
        LobbyResult result;
        uint64_t lobby = 0;
    };
    Created create(uint64_t user, LobbyType type, int memberLimit);
    LobbyEnterResponse join(uint64_t user, uint64_t lobby);

    struct Left {
        bool wasMember = false;
        bool removed = false;   // it was the last member
        uint64_t newOwner = 0;  // set when the owner left and another member took over
    };
    Left leave(uint64_t user, uint64_t lobby);
    // Leaves every lobby (a user going away); returns the lobbies left that remain.
    std::vector<uint64_t> leaveAll(uint64_t user);

    // Owner only. An empty value clears the key. "" on success, else why not.
    std::string setData(uint64_t user, uint64_t lobby, const std::string& key, const std::string& value,
                        LobbyErrorCode& code);
    std::string setJoinable(uint64_t user, uint64_t lobby, bool joinable, LobbyErrorCode& code);
    // A member invites someone; the invitation lets them into a private or
    // friends-only lobby (a non-joinable one still refuses them).
    std::string invite(uint64_t from, uint64_t lobby, uint64_t to, LobbyErrorCode& code);

    // Public or invisible, joinable, not full, every string filter equal;
    // at most maxResults, oldest first.
    std::vector<uint64_t> search(const std::vector<LobbyFilter>& filters) const;

    const Lobby* find(uint64_t lobby) const;
    bool isMember(uint64_t user, uint64_t lobby) const;
    bool shareLobby(uint64_t a, uint64_t b) const;
    const std::set<uint64_t>& lobbiesOf(uint64_t user) const;
    size_t size() const { return lobbies_.size(); }

private:
    bool listed(const Lobby& l, const std::vector<LobbyFilter>& filters) const;
    void indexAdd(uint64_t lobby, const std::string& key, const std::string& value);
    void indexRemove(uint64_t lobby, const std::string& key, const std::string& value);

    LobbyTableLimits limits_;
    // Lobbies by (key, value) for the equality filters: a code search reads
    // one entry instead of every lobby. Values longer than a filter value
    // may be (255 bytes) can never match and are not indexed.
    std::map<std::pair<std::string, std::string>, std::set<uint64_t>> index_;
    std::map<uint64_t, Lobby> lobbies_;  // ordered by id: oldest first
    std::map<uint64_t, std::set<uint64_t>> byUser_;
    uint32_t nextLobby_ = 1;
};

}  // namespace tp
