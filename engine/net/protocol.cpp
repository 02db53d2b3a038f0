/*
 * Encodes the reliable channel's messages to bytes and decodes them again, one kind byte followed
 * by the fields in a fixed order. encodeMessage and decodeMessage mirror each other, so a field
 * added or moved in one needs the same in the other. The kind byte comes from the position in
 * NetMessage, which ties the order of that variant to MessageKind and to the name table. Decoding
 * reads straight through and looks at the reader's state at the end, so no message leaves it half
 * read.
 */
#include "engine/net/protocol.h"

#include <type_traits>

#include "engine/net/wire_values.h"

namespace tp::net {

namespace {

// Owners travel as varints with "none" as 0, so the common cases take one byte.
void writeOwner(WireWriter& w, ConnectionId c) { w.varint(c == kNoConnection ? 0 : uint64_t(c) + 1); }
// Connection 5 arrives as 6 and "none" as 0. The highest accepted value, kNoConnection itself,
// decodes to the id just below it; one more would give "none" a second encoding.
ConnectionId readOwner(WireReader& r) {
    uint64_t v = r.varint();
    if (v > uint64_t(kNoConnection)) {
        r.fail("owner out of range");
        return kNoConnection;
    }
    return v == 0 ? kNoConnection : ConnectionId(v - 1);
}

// Shared by CommandMsg and ClientCallMsg, which differ in their kind byte but not in their fields.
void writeCall(WireWriter& w, const CallMsg& m) {
    w.varint(m.id);
    w.varint(m.component);
    w.u32(m.call);
    w.bytes(m.args);
}
void readCall(WireReader& r, CallMsg& m) {
    m.id = r.varint32();
    m.component = r.varint32();
    m.call = r.u32();
    // kMaxPayload is 64 bytes short of kMaxMessage, which leaves room for the kind byte and the
    // other fields.
    ByteView a = r.bytes(kMaxPayload);
    m.args.assign(a.begin(), a.end());
}

// Merges the lambdas into one visitor. It has no catch-all, so a NetMessage alternative that no
// lambda accepts fails to compile.
template <class... T>
struct Overload : T... {
    using T::operator()...;
};
template <class... T>
Overload(T...) -> Overload<T...>;

}  // namespace

// Length limits are not applied here: a ticket, reason or payload over its limit is still written,
// and decodeMessage then refuses the message.
void encodeMessage(const NetMessage& msg, Bytes& out) {
    WireWriter w(out);
    // HelloMsg has index 0 and kind 1, PlayerRequestMsg index 12 and kind 13. Reordering either
    // list alone would relabel messages.
    w.u8(uint8_t(msg.index() + 1));
    std::visit(Overload{
                   [&](const HelloMsg& m) {
                       w.u16(m.protocol);
                       w.u64(m.userId);
                       w.bytes(m.ticket);
                       w.u64(m.registrationHash);
                   },
                   [&](const WelcomeMsg& m) { w.varint(m.connection); },
                   [&](const RefuseMsg& m) { w.text(m.reason); },
                   [&](const SpawnBeginMsg& m) { w.varint(m.count); },
                   [&](const SpawnEndMsg&) {},
                   [&](const SpawnMsg& m) {
                       w.varint(m.id);
                       w.varint(m.templateId);
                       writeOwner(w, m.owner);
                       w.u8(uint8_t((m.player ? 1 : 0) | (m.underSpawnRoot ? 2 : 0)));
                       writeValue(w, m.position);
                       writeValue(w, m.rotation);
                       w.bytes(m.state);
                   },
                   [&](const DestroyMsg& m) { w.varint(m.id); },
                   [&](const FieldsMsg& m) {
                       w.varint(m.id);
                       // The delta carries no length and runs to the end of the message, so it has
                       // to stay the last field.
                       w.raw(m.delta);
                   },
                   [&](const OwnerMsg& m) {
                       w.varint(m.id);
                       writeOwner(w, m.owner);
                       w.flag(m.player);
                   },
                   [&](const CommandMsg& m) { writeCall(w, m); },
                   [&](const ClientCallMsg& m) { writeCall(w, m); },
                   [&](const UserMsg& m) {
                       w.u32(m.type);
                       w.bytes(m.payload);
                   },
                   [&](const PlayerRequestMsg&) {},
               },
               msg);
}

std::optional<NetMessage> decodeMessage(ByteView bytes, std::string& error) {
    if (bytes.size() > kMaxMessage) {
        error = "message of " + std::to_string(bytes.size()) + " bytes over the limit of " + std::to_string(kMaxMessage);
        return std::nullopt;
    }
    WireReader r(bytes);
    uint8_t kind = r.u8();
    NetMessage out;
    switch (MessageKind(kind)) {
        case MessageKind::Hello: {
            HelloMsg m;
            m.protocol = r.u16();
            m.userId = r.u64();
            ByteView t = r.bytes(kMaxTicket);
            m.ticket.assign(t.begin(), t.end());
            m.registrationHash = r.u64();
            out = m;
            break;
        }
        case MessageKind::Welcome: out = WelcomeMsg{r.varint32()}; break;
        case MessageKind::Refuse: out = RefuseMsg{r.text(kMaxReason)}; break;
        case MessageKind::SpawnBegin: out = SpawnBeginMsg{r.varint32()}; break;
        case MessageKind::SpawnEnd: out = SpawnEndMsg{}; break;
        case MessageKind::Spawn: {
            SpawnMsg m;
            m.id = r.varint32();
            m.templateId = r.varint32();
            m.owner = readOwner(r);
            uint8_t flags = r.u8();
            // Bit 0 is player and bit 1 underSpawnRoot, so 3 means both. A value such as 4 is
            // refused rather than losing its extra bit.
            if (flags > 3) r.fail("unknown spawn flags");
            m.player = flags & 1;
            m.underSpawnRoot = flags & 2;
            readValue(r, m.position);
            readValue(r, m.rotation);
            ByteView s = r.bytes(kMaxPayload);
            m.state.assign(s.begin(), s.end());
            // The ok() test lets an earlier read failure keep its own reason instead of being
            // reported as object 0.
            if (r.ok() && m.id == 0) r.fail("spawn of object 0");
            out = m;
            break;
        }
        case MessageKind::Destroy: out = DestroyMsg{r.varint32()}; break;
        case MessageKind::Fields: {
            FieldsMsg m;
            m.id = r.varint32();
            ByteView d = r.raw(r.remaining());
            m.delta.assign(d.begin(), d.end());
            // A FieldsMsg with an empty delta encodes without complaint but cannot be decoded, so
            // senders have to skip it.
            if (r.ok() && m.delta.empty()) r.fail("fields message without fields");
            out = m;
            break;
        }
        case MessageKind::Owner: {
            OwnerMsg m;
            m.id = r.varint32();
            m.owner = readOwner(r);
            m.player = r.flag();
            out = m;
            break;
        }
        case MessageKind::Command: {
            CommandMsg m;
            readCall(r, m);
            out = m;
            break;
        }
        case MessageKind::ClientCall: {
            ClientCallMsg m;
            readCall(r, m);
            out = m;
            break;
        }
        case MessageKind::Message: {
            UserMsg m;
            m.type = r.u32();
            ByteView p = r.bytes(kMaxPayload);
            m.payload.assign(p.begin(), p.end());
            out = m;
            break;
        }
        case MessageKind::PlayerRequest: out = PlayerRequestMsg{}; break;
        default:
            if (r.ok()) r.fail("unknown message kind " + std::to_string(kind));
    }
    // The failures of all the reads above surface here, together with bytes left over. The switch
    // fills `out` even after a failed read, so it must not be returned before this test.
    if (!r.expectEnd("the message")) {
        error = r.error();
        return std::nullopt;
    }
    return out;
}

// Indexed by variant position, so the names follow the order of NetMessage. The pointer stays
// valid for the whole run.
const char* messageKindName(const NetMessage& m) {
    static const char* names[] = {"hello",  "welcome", "refuse", "spawn-begin", "spawn-end",
                                  "spawn",  "destroy", "fields", "owner",       "command",
                                  "client-call", "message", "player-request"};
    return names[m.index()];
}

// The message must hold between 1 and kMaxMessage bytes, because forEachFrame stops the whole
// batch at a frame outside that range.
void appendFrame(Bytes& batch, ByteView message) {
    WireWriter w(batch);
    w.bytes(message);
}

}  // namespace tp::net
