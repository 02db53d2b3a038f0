#pragma once
// The lobby protocol: length-prefixed frames over one TCP stream. A frame is
// a 2-byte little-endian body length, then the body: message type (1 byte),
// request number (4 bytes, echoed in the answer; 0 for notifications), then
// the fields of that type. Every encoding is canonical: the reader refuses
// anything the writer would not produce (trailing bytes, out-of-range enums,
// flags other than 0/1, unsorted or empty data entries), so reading and
// writing again gives the same bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/lobby/lobby_types.h"

namespace tp {

enum class LobbyMsg : uint8_t {
    // client -> service
    Hello = 1,
    CreateLobby = 2,
    SetLobbyData = 3,
    SetLobbyJoinable = 4,
    JoinLobby = 5,
    LeaveLobby = 6,
    RequestLobbyList = 7,
    InviteUser = 8,
    ResolvePeer = 9,
    VerifyTicket = 10,
    SetPeerPort = 11,
    // service -> client
    Welcome = 64,
    Error = 65,
    LobbyCreated = 66,
    LobbyEnter = 67,
    LobbyMatchList = 68,
    LobbyDataUpdate = 69,
    JoinRequested = 70,
    PeerAddress = 71,
    TicketVerdict = 72,
};

inline bool isLobbyRequest(LobbyMsg t) { return uint8_t(t) >= 1 && uint8_t(t) <= 11; }
inline bool isLobbyAnswer(LobbyMsg t) { return uint8_t(t) >= 64 && uint8_t(t) <= 72; }
const char* lobbyMsgName(LobbyMsg t);

enum class LobbyErrorCode : uint8_t {
    BadRequest = 1,   // malformed body
    TooLarge = 2,     // frame over the request size limit
    NotSignedIn = 3,  // a request before Hello
    RateLimited = 4,
    NotMember = 5,
    NotOwner = 6,
    Refused = 7,      // a limit or a rule (data size, invitation rules, ...)
    WrongVersion = 8,
};
constexpr uint8_t kLobbyErrorCodeMax = 8;

constexpr uint16_t kLobbyProtocolVersion = 1;
// Hello is padded so that the service's Welcome is never larger than it: an
// unauthenticated request never gets a bigger answer.
constexpr size_t kHelloPaddingBytes = 72;
// Limits on a frame's body: requests stay small; answers (list results) may
// use the whole 16-bit length.
constexpr size_t kMaxRequestBody = 9216;
constexpr size_t kMaxFrameBody = 65535;
constexpr size_t kFrameHeaderBytes = 2;

struct LobbyFilter {
    enum class Kind : uint8_t { StringEqual = 0, Distance = 1 };
    Kind kind = Kind::StringEqual;
    std::string key, value;                         // StringEqual
    LobbyDistance distance = LobbyDistance::Default;  // Distance
    bool operator==(const LobbyFilter&) const = default;
};

// One message; each type uses the fields its comment in lobby_protocol.cpp
// names and leaves the others at their defaults.
struct LobbyMessage {
    LobbyMsg type = LobbyMsg::Error;
    uint32_t request = 0;
    uint64_t user = 0;
    uint64_t lobby = 0;
    uint8_t code = 0;      // lobby type, result, enter response, error code, distance, flag
    uint16_t number = 0;   // member limit, protocol version, port
    uint32_t address = 0;  // IPv4, host order
    uint16_t port = 0;
    std::string key, value;  // data key and value; error text and refusal reason in value
    std::vector<uint8_t> bytes;  // ticket
    std::vector<LobbyFilter> filters;
    std::vector<LobbyInfo> lobbies;
    bool operator==(const LobbyMessage&) const = default;
};

// Appends one frame (header and body). A message whose body would exceed
// kMaxFrameBody is a programming error and throws std::length_error.
void writeLobbyFrame(const LobbyMessage& m, std::vector<uint8_t>& out);
// The body alone.
std::vector<uint8_t> encodeLobbyBody(const LobbyMessage& m);
// Reads one body; on failure says why and returns nothing.
std::optional<LobbyMessage> decodeLobbyBody(std::span<const uint8_t> body, std::string& error);
// Size of a LobbyInfo in a frame, to budget list answers.
size_t encodedLobbyInfoBytes(const LobbyInfo& info);

}  // namespace tp
