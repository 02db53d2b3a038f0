#pragma once
// The reliable channel's messages. A packet is a batch of frames (varint
// length, then the message); a message is a kind byte and its fields. Every
// reader refuses truncated, malformed, oversized or trailing input and names why.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/net/transport.h"
#include "engine/net/wire.h"

namespace tp::net {

using NetId = uint32_t;  // 0: no object
constexpr uint16_t kProtocolVersion = 1;
constexpr size_t kMaxTicket = 64;
constexpr size_t kMaxReason = 256;
// The largest single message; a batch holds as many as fit in a packet.
constexpr size_t kMaxMessage = 64 * 1024;
constexpr size_t kMaxPayload = kMaxMessage - 64;

enum class MessageKind : uint8_t {
    Hello = 1,      // client: who it is and what it was built with
    Welcome,        // host: accepted, with the client's connection id
    Refuse,         // host: refused, with the reason
    SpawnBegin,     // host: the world as it is follows
    SpawnEnd,       // host: the world is complete; references may resolve
    Spawn,          // host: an object, its owner and its full state
    Destroy,        // host: an object is gone
    Fields,         // host: changed fields of an object
    Owner,          // host: an object's owner or player flag changed
    Command,        // client: a call on an object it owns
    ClientCall,     // host: a call on an object, to every client
    Message,        // either way: a typed message
    PlayerRequest,  // client: the world is in, a player please
};

struct HelloMsg {
    uint16_t protocol = kProtocolVersion;
    uint64_t userId = 0;
    Bytes ticket;
    uint64_t registrationHash = 0;
    bool operator==(const HelloMsg&) const = default;
};
struct WelcomeMsg {
    ConnectionId connection = 0;
    bool operator==(const WelcomeMsg&) const = default;
};
struct RefuseMsg {
    std::string reason;
    bool operator==(const RefuseMsg&) const = default;
};
struct SpawnBeginMsg {
    uint32_t count = 0;
    bool operator==(const SpawnBeginMsg&) const = default;
};
struct SpawnEndMsg {
    bool operator==(const SpawnEndMsg&) const = default;
};
struct SpawnMsg {
    NetId id = 0;
    uint32_t templateId = 0;
    ConnectionId owner = kNoConnection;
    bool player = false;
    bool underSpawnRoot = false;
    Vec3 position;
    Quat rotation;
    Bytes state;  // every replicated component's fields, in order
    bool operator==(const SpawnMsg&) const = default;
};
struct DestroyMsg {
    NetId id = 0;
    bool operator==(const DestroyMsg&) const = default;
};
struct FieldsMsg {
    NetId id = 0;
    Bytes delta;  // per changed component: its index, change mask, changed fields
    bool operator==(const FieldsMsg&) const = default;
};
struct OwnerMsg {
    NetId id = 0;
    ConnectionId owner = kNoConnection;
    bool player = false;
    bool operator==(const OwnerMsg&) const = default;
};
struct CallMsg {
    NetId id = 0;
    uint32_t component = 0;  // index among the object's replicated components
    uint32_t call = 0;       // hash of the call's text identifier
    Bytes args;
    bool operator==(const CallMsg&) const = default;
};
struct CommandMsg : CallMsg {};
struct ClientCallMsg : CallMsg {};
struct UserMsg {
    uint32_t type = 0;  // hash of the message type's name
    Bytes payload;
    bool operator==(const UserMsg&) const = default;
};
struct PlayerRequestMsg {
    bool operator==(const PlayerRequestMsg&) const = default;
};

using NetMessage = std::variant<HelloMsg, WelcomeMsg, RefuseMsg, SpawnBeginMsg, SpawnEndMsg, SpawnMsg, DestroyMsg,
                                FieldsMsg, OwnerMsg, CommandMsg, ClientCallMsg, UserMsg, PlayerRequestMsg>;

// Appends one message (kind and fields, no frame length).
void encodeMessage(const NetMessage& m, Bytes& out);
// Reads one whole message; nullopt with the reason in `error`.
std::optional<NetMessage> decodeMessage(ByteView bytes, std::string& error);
const char* messageKindName(const NetMessage& m);

// Frames: a batch is varint(length) message, repeated.
void appendFrame(Bytes& batch, ByteView message);
// Calls `fn` with each frame's message; stops at the first malformed frame,
// returning false with the reason (the frames before it were delivered).
template <class Fn>
bool forEachFrame(ByteView batch, std::string& error, Fn&& fn) {
    WireReader r(batch);
    while (!r.atEnd()) {
        ByteView m = r.bytes(kMaxMessage);
        if (!r.ok()) {
            error = "bad frame: " + r.error();
            return false;
        }
        if (m.empty()) {
            error = "empty frame";
            return false;
        }
        fn(m);
    }
    return true;
}

}  // namespace tp::net
