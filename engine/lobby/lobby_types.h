#pragma once
// Values shared by the lobby client, the lobby service and their protocol:
// ids, lobby types, answers and the size limits both sides enforce.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tp {

// 64-bit ids laid out like Steam IDs (universe 1; individual accounts for
// users, lobby chat rooms for lobbies), so they print as the game expects:
// 76561197960265729 and up for users.
constexpr uint64_t kUserIdBase = 0x0110000100000000ULL;
constexpr uint64_t kLobbyIdBase = 0x0184000000000000ULL;
inline bool isUserId(uint64_t id) { return (id >> 32) == (kUserIdBase >> 32) && uint32_t(id) != 0; }
inline bool isLobbyId(uint64_t id) { return (id >> 32) == (kLobbyIdBase >> 32) && uint32_t(id) != 0; }

enum class LobbyType : uint8_t { Private = 0, FriendsOnly = 1, Public = 2, Invisible = 3 };
constexpr uint8_t kLobbyTypeCount = 4;

// The distance filters; one service is one region, so every lobby it keeps
// is "close" and all four match everything.
enum class LobbyDistance : uint8_t { Close = 0, Default = 1, Far = 2, Worldwide = 3 };
constexpr uint8_t kLobbyDistanceCount = 4;

// Join answers (the numbers of Steam's chat-room enter responses).
enum class LobbyEnterResponse : uint8_t { Success = 1, DoesNotExist = 2, NotAllowed = 3, Full = 4, Error = 5 };

enum class LobbyResult : uint8_t { Ok = 1, Fail = 2, LimitExceeded = 3, InvalidParam = 4, NoConnection = 5 };

// Sizes: keys up to 255 bytes, values up to 8192, at most 250 members.
constexpr size_t kMaxLobbyKeyBytes = 255;
constexpr size_t kMaxLobbyValueBytes = 8192;
constexpr int kMaxLobbyMembers = 250;
// All of one lobby's keys and values together; keeps every lobby's snapshot
// well inside one frame.
constexpr size_t kMaxLobbyDataBytes = 16384;
constexpr size_t kMaxLobbyKeys = 64;
constexpr size_t kMaxListFilters = 8;
constexpr size_t kMaxTicketBytes = 64;
constexpr size_t kTicketBytes = 32;
constexpr size_t kMaxErrorText = 1024;

// What a client knows of a lobby: from entering it, from a list answer, or
// from a data update. Data entries are sorted by key, values never empty.
struct LobbyInfo {
    uint64_t id = 0;
    uint64_t owner = 0;
    LobbyType type = LobbyType::Public;
    bool joinable = true;
    uint16_t members = 0;
    uint16_t memberLimit = 0;
    std::vector<std::pair<std::string, std::string>> data;

    const std::string* find(const std::string& key) const;
    bool operator==(const LobbyInfo&) const = default;
};

const char* lobbyTypeName(LobbyType t);
const char* enterResponseName(LobbyEnterResponse r);
const char* lobbyResultName(LobbyResult r);

}  // namespace tp
