/*
 * Turns lobby messages into bytes and back. Encoding writes the type and request number, then
 * switches on the type to append its fields through a Writer; writeLobbyFrame puts the length in
 * front. Decoding takes a body without that length, walks a Reader over it in the same order,
 * checks ranges and ids on the way and refuses leftovers. Fields carry no tags, so the two
 * switches, like writeInfo and readInfo, must change together: one field out of step shifts all
 * that follow.
 */
#include "engine/lobby/lobby_protocol.h"

#include <stdexcept>

namespace tp {

namespace {

// Appends to the caller's vector, which must outlive it. It checks no limits: str8 and bytes8 need
// at most 255 bytes and str16 at most 65535, because the size is narrowed to the width of its
// prefix.
class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v) { uint(v, 2); }
    void u32(uint32_t v) { uint(v, 4); }
    void u64(uint64_t v) { uint(v, 8); }
    void str8(const std::string& s) {
        u8(uint8_t(s.size()));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    void str16(const std::string& s) {
        u16(uint16_t(s.size()));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    void bytes8(const std::vector<uint8_t>& b) {
        u8(uint8_t(b.size()));
        out_.insert(out_.end(), b.begin(), b.end());
    }
    void zeros(size_t n) { out_.insert(out_.end(), n, 0); }

private:
    void uint(uint64_t v, int n) {
        // Low byte first whatever the host's own order: 0x1234 written as two bytes gives 34 12.
        for (int i = 0; i < n; ++i) out_.push_back(uint8_t(v >> (8 * i)));
    }
    std::vector<uint8_t>& out_;
};

// Reads fields in order; the first failure sticks and names the field.
class Reader {
public:
    // Only a view is kept, so the bytes must stay alive while fields are read.
    explicit Reader(std::span<const uint8_t> in) : in_(in) {}
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // An empty error_ is what ok() takes for success, so the reason given must not be empty.
    void fail(const std::string& why) {
        if (error_.empty()) error_ = why;
    }
    uint8_t u8(const char* what) { return uint8_t(uint(1, what)); }
    uint16_t u16(const char* what) { return uint16_t(uint(2, what)); }
    uint32_t u32(const char* what) { return uint32_t(uint(4, what)); }
    uint64_t u64(const char* what) { return uint(8, what); }
    bool flag(const char* what) {
        uint8_t v = u8(what);
        // A failed read gives 0 and so comes out as false, with the earlier error kept.
        if (v > 1) fail(std::string(what) + " is not 0 or 1");
        return v == 1;
    }
    std::string str(size_t lengthBytes, size_t minLen, size_t maxLen, const char* what) {
        // A lengthBytes of 1 selects the one-byte prefix; any other value means two bytes.
        size_t n = lengthBytes == 1 ? u8(what) : u16(what);
        if (!ok()) return {};
        // The limits are tested before the bytes are taken, so a bad length is reported with its
        // range and not as a truncation, and no oversized string is built.
        if (n < minLen || n > maxLen) {
            fail(std::string(what) + " length " + std::to_string(n) + " outside " + std::to_string(minLen) + ".." +
                 std::to_string(maxLen));
            return {};
        }
        if (!take(n, what)) return {};
        // take has already moved pos_ past the field, so its first byte lies at pos_ - n.
        return std::string(reinterpret_cast<const char*>(in_.data() + pos_ - n), n);
    }
    std::vector<uint8_t> bytes8(size_t minLen, size_t maxLen, const char* what) {
        std::string s = str(1, minLen, maxLen, what);
        return std::vector<uint8_t>(s.begin(), s.end());
    }
    void zeros(size_t n, const char* what) {
        if (!take(n, what)) return;
        for (size_t i = pos_ - n; i < pos_; ++i)
            if (in_[i] != 0) return fail(std::string(what) + " is not zero");
    }
    void end() {
        if (ok() && pos_ != in_.size()) fail(std::to_string(in_.size() - pos_) + " bytes after the last field");
    }
    size_t remaining() const { return in_.size() - pos_; }

private:
    bool take(size_t n, const char* what) {
        if (!ok()) return false;
        // pos_ never passes the end, so this subtraction cannot wrap, whereas pos_ + n could for a
        // huge n. With 10 bytes and pos_ at 8, a u32 finds only 2 left, fails and leaves pos_ at
        // 8.
        if (in_.size() - pos_ < n) {
            fail(std::string("truncated at ") + what);
            return false;
        }
        pos_ += n;
        return true;
    }
    uint64_t uint(int n, const char* what) {
        // Returning 0 after a failure lets callers read on through several fields and test ok()
        // once; a value counts only while ok() holds.
        if (!take(size_t(n), what)) return 0;
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= uint64_t(in_[pos_ - n + i]) << (8 * i);
        return v;
    }
    std::span<const uint8_t> in_;
    size_t pos_ = 0;
    std::string error_;
};

void writeInfo(Writer& w, const LobbyInfo& info) {
    w.u64(info.id);
    w.u64(info.owner);
    w.u8(uint8_t(info.type));
    w.u8(info.joinable ? 1 : 0);
    w.u16(info.members);
    w.u16(info.memberLimit);
    w.u16(uint16_t(info.data.size()));
    // Entries go out in stored order, and readInfo demands strictly rising keys, so whoever fills
    // data must keep it sorted and free of duplicates.
    for (auto& [k, v] : info.data) {
        w.str8(k);
        w.str16(v);
    }
}

LobbyInfo readInfo(Reader& r) {
    LobbyInfo info;
    info.id = r.u64("lobby id");
    // The ok() test keeps the 0 of a failed read from being judged as an id.
    if (r.ok() && !isLobbyId(info.id)) r.fail("not a lobby id");
    info.owner = r.u64("owner");
    if (r.ok() && !isUserId(info.owner)) r.fail("owner is not a user id");
    uint8_t type = r.u8("lobby type");
    if (type >= kLobbyTypeCount) r.fail("unknown lobby type");
    info.type = LobbyType(type);
    info.joinable = r.flag("joinable");
    info.members = r.u16("members");
    info.memberLimit = r.u16("member limit");
    // An existing lobby has at least one member and never more than its limit: 0 of 4 and 5 of 4
    // are both refused.
    if (r.ok() && (info.memberLimit < 1 || info.memberLimit > kMaxLobbyMembers || info.members < 1 ||
                   info.members > info.memberLimit))
        r.fail("member count or limit out of range");
    size_t n = r.u16("data count");
    // Failing here also keeps the loop below from running, so a large count costs no work.
    if (n > kMaxLobbyKeys) r.fail("too many data keys");
    size_t total = 0;
    for (size_t i = 0; i < n && r.ok(); ++i) {
        std::string k = r.str(1, 1, kMaxLobbyKeyBytes, "data key");
        std::string v = r.str(2, 1, kMaxLobbyValueBytes, "data value");
        if (!r.ok()) break;
        // The strict comparison with the previous key refuses repeats as well as disorder: "Map"
        // then "Code" fails, and so does "Code" twice.
        if (!info.data.empty() && !(info.data.back().first < k)) r.fail("data keys not sorted and unique");
        total += k.size() + v.size();
        info.data.emplace_back(std::move(k), std::move(v));
    }
    // The total counts key and value bytes without their length prefixes: "Code" with a
    // six-character value adds 10.
    if (total > kMaxLobbyDataBytes) r.fail("lobby data larger than its limit");
    return info;
}

void writeInfos(Writer& w, const std::vector<LobbyInfo>& infos) {
    w.u16(uint16_t(infos.size()));
    for (auto& i : infos) writeInfo(w, i);
}

// Messages that carry the state of a single lobby pass a maxCount of 1, so a count of 0 or 1 gets
// through and the caller decides which of them fits.
std::vector<LobbyInfo> readInfos(Reader& r, size_t maxCount) {
    std::vector<LobbyInfo> out;
    size_t n = r.u16("lobby count");
    if (n > maxCount) r.fail("too many lobbies");
    // Each lobby takes at least 24 bytes: refuse a count the rest cannot hold.
    if (r.ok() && n * 24 > r.remaining()) r.fail("lobby count larger than the message");
    for (size_t i = 0; i < n && r.ok(); ++i) out.push_back(readInfo(r));
    return out;
}

void requireUser(Reader& r, uint64_t id, const char* what) {
    if (r.ok() && !isUserId(id)) r.fail(std::string(what) + " is not a user id");
}
void requireLobby(Reader& r, uint64_t id) {
    if (r.ok() && !isLobbyId(id)) r.fail("not a lobby id");
}

}  // namespace

const char* lobbyMsgName(LobbyMsg t) {
    // Without a default case, compilers can warn when a new message type has no name here. Values
    // outside the enum fall through to "?".
    switch (t) {
        case LobbyMsg::Hello: return "hello";
        case LobbyMsg::CreateLobby: return "create lobby";
        case LobbyMsg::SetLobbyData: return "set lobby data";
        case LobbyMsg::SetLobbyJoinable: return "set lobby joinable";
        case LobbyMsg::JoinLobby: return "join lobby";
        case LobbyMsg::LeaveLobby: return "leave lobby";
        case LobbyMsg::RequestLobbyList: return "request lobby list";
        case LobbyMsg::InviteUser: return "invite user";
        case LobbyMsg::ResolvePeer: return "resolve peer";
        case LobbyMsg::VerifyTicket: return "verify ticket";
        case LobbyMsg::SetPeerPort: return "set peer port";
        case LobbyMsg::Welcome: return "welcome";
        case LobbyMsg::Error: return "error";
        case LobbyMsg::LobbyCreated: return "lobby created";
        case LobbyMsg::LobbyEnter: return "lobby enter";
        case LobbyMsg::LobbyMatchList: return "lobby match list";
        case LobbyMsg::LobbyDataUpdate: return "lobby data update";
        case LobbyMsg::JoinRequested: return "join requested";
        case LobbyMsg::PeerAddress: return "peer address";
        case LobbyMsg::TicketVerdict: return "ticket verdict";
    }
    return "?";
}

size_t encodedLobbyInfoBytes(const LobbyInfo& info) {
    // The fixed fields come to 24 bytes, the same floor readInfos uses. An entry "Code" with a
    // six-character value adds 1 + 4 + 2 + 6 = 13, making 37. This sum must follow each change to
    // writeInfo.
    size_t n = 8 + 8 + 1 + 1 + 2 + 2 + 2;
    for (auto& [k, v] : info.data) n += 1 + k.size() + 2 + v.size();
    return n;
}

// Writes the message as given, without checking ranges or ids; a field outside its limits shows
// only when the body is decoded. Fields that the type does not use are dropped silently.
std::vector<uint8_t> encodeLobbyBody(const LobbyMessage& m) {
    std::vector<uint8_t> out;
    Writer w(out);
    w.u8(uint8_t(m.type));
    w.u32(m.request);
    switch (m.type) {
        case LobbyMsg::Hello:  // number: protocol version; port: peer port; padding
            w.u16(m.number);
            w.u16(m.port);
            w.zeros(kHelloPaddingBytes);
            break;
        case LobbyMsg::CreateLobby:  // code: lobby type; number: member limit
            w.u8(m.code);
            w.u16(m.number);
            break;
        case LobbyMsg::SetLobbyData:  // lobby, key, value (empty clears)
            w.u64(m.lobby);
            w.str8(m.key);
            w.str16(m.value);
            break;
        case LobbyMsg::SetLobbyJoinable:  // lobby, code: flag
            w.u64(m.lobby);
            w.u8(m.code);
            break;
        case LobbyMsg::JoinLobby:
        case LobbyMsg::LeaveLobby:  // lobby
            w.u64(m.lobby);
            break;
        case LobbyMsg::RequestLobbyList:  // filters
            w.u8(uint8_t(m.filters.size()));
            for (auto& f : m.filters) {
                w.u8(uint8_t(f.kind));
                if (f.kind == LobbyFilter::Kind::StringEqual) {
                    w.str8(f.key);
                    // A filter value has a one-byte length, unlike the two-byte length of a data
                    // value, and the decoder holds it to the limit for keys.
                    w.str8(f.value);
                } else {
                    w.u8(uint8_t(f.distance));
                }
            }
            break;
        case LobbyMsg::InviteUser:  // lobby, user: who is invited
            w.u64(m.lobby);
            w.u64(m.user);
            break;
        case LobbyMsg::ResolvePeer:  // user
            w.u64(m.user);
            break;
        case LobbyMsg::VerifyTicket:  // user, bytes: the ticket
            w.u64(m.user);
            w.bytes8(m.bytes);
            break;
        case LobbyMsg::SetPeerPort:  // port
            w.u16(m.port);
            break;
        case LobbyMsg::Welcome:  // user: the assigned id; bytes: its ticket
            w.u64(m.user);
            w.bytes8(m.bytes);
            break;
        case LobbyMsg::Error:  // code: error code; value: text
            w.u8(m.code);
            w.str16(m.value);
            break;
        case LobbyMsg::LobbyCreated:  // code: result; lobbies: the new lobby when created
            w.u8(m.code);
            writeInfos(w, m.lobbies);
            break;
        case LobbyMsg::LobbyEnter:  // lobby, code: response; lobbies: the lobby on success
            w.u64(m.lobby);
            w.u8(m.code);
            writeInfos(w, m.lobbies);
            break;
        case LobbyMsg::LobbyMatchList:  // lobbies
            writeInfos(w, m.lobbies);
            break;
        case LobbyMsg::LobbyDataUpdate:  // lobby, user: the member it concerns; lobbies: its state
            w.u64(m.lobby);
            w.u64(m.user);
            writeInfos(w, m.lobbies);
            break;
        case LobbyMsg::JoinRequested:  // lobby, user: who invites
            w.u64(m.lobby);
            w.u64(m.user);
            break;
        case LobbyMsg::PeerAddress:  // user, code: found flag, address, port
            w.u64(m.user);
            w.u8(m.code);
            w.u32(m.address);
            w.u16(m.port);
            break;
        case LobbyMsg::TicketVerdict:  // user, code: ok flag, value: reason
            w.u64(m.user);
            w.u8(m.code);
            w.str16(m.value);
            break;
    }
    return out;
}

void writeLobbyFrame(const LobbyMessage& m, std::vector<uint8_t>& out) {
    // The body is built apart because its size must stand in front of it, and so that the throw
    // below leaves out untouched. A SetPeerPort body has 1 + 4 + 2 = 7 bytes, so its frame starts
    // 07 00 and takes 9 bytes.
    std::vector<uint8_t> body = encodeLobbyBody(m);
    if (body.size() > kMaxFrameBody) throw std::length_error("lobby message larger than a frame");
    out.push_back(uint8_t(body.size()));
    out.push_back(uint8_t(body.size() >> 8));
    out.insert(out.end(), body.begin(), body.end());
}

// Accepts requests and answers alike, so a caller that expects one direction has to test the type
// itself. error is written only on failure.
std::optional<LobbyMessage> decodeLobbyBody(std::span<const uint8_t> body, std::string& error) {
    Reader r(body);
    LobbyMessage m;
    uint8_t type = r.u8("message type");
    m.type = LobbyMsg(type);
    if (r.ok() && !isLobbyRequest(m.type) && !isLobbyAnswer(m.type)) r.fail("unknown message type " + std::to_string(type));
    m.request = r.u32("request number");
    // Leaves before the switch, since an unknown type would match no case. These errors carry no
    // message name, because the type may not have one.
    if (!r.ok()) {
        error = r.error();
        return std::nullopt;
    }
    // The cases read straight on without stopping at a failure: later reads yield zeros or empty
    // values, the first error is kept, and the half-filled message is dropped at the end.
    switch (m.type) {
        case LobbyMsg::Hello:
            m.number = r.u16("version");
            m.port = r.u16("port");
            r.zeros(kHelloPaddingBytes, "padding");
            break;
        case LobbyMsg::CreateLobby:
            m.code = r.u8("lobby type");
            if (r.ok() && m.code >= kLobbyTypeCount) r.fail("unknown lobby type");
            m.number = r.u16("member limit");
            // The text spells the limit out, so it has to follow kMaxLobbyMembers when that
            // changes.
            if (r.ok() && (m.number < 1 || m.number > kMaxLobbyMembers)) r.fail("member limit outside 1..250");
            break;
        case LobbyMsg::SetLobbyData:
            m.lobby = r.u64("lobby");
            requireLobby(r, m.lobby);
            m.key = r.str(1, 1, kMaxLobbyKeyBytes, "key");
            // An empty value is allowed here because it clears the key; in a lobby's state
            // readInfo refuses one, so a cleared key must be left out there.
            m.value = r.str(2, 0, kMaxLobbyValueBytes, "value");
            break;
        case LobbyMsg::SetLobbyJoinable:
            m.lobby = r.u64("lobby");
            requireLobby(r, m.lobby);
            m.code = r.flag("joinable") ? 1 : 0;
            break;
        case LobbyMsg::JoinLobby:
        case LobbyMsg::LeaveLobby:
            m.lobby = r.u64("lobby");
            requireLobby(r, m.lobby);
            break;
        case LobbyMsg::RequestLobbyList: {
            size_t n = r.u8("filter count");
            if (n > kMaxListFilters) r.fail("more than 8 filters");
            for (size_t i = 0; i < n && r.ok(); ++i) {
                LobbyFilter f;
                uint8_t kind = r.u8("filter kind");
                // Checked before the cast so that f.kind holds only known kinds. The break leaves
                // the loop over the filters, and the error then refuses the whole message.
                if (kind > 1) {
                    r.fail("unknown filter kind");
                    break;
                }
                f.kind = LobbyFilter::Kind(kind);
                if (f.kind == LobbyFilter::Kind::StringEqual) {
                    f.key = r.str(1, 1, kMaxLobbyKeyBytes, "filter key");
                    f.value = r.str(1, 0, kMaxLobbyKeyBytes, "filter value");
                } else {
                    uint8_t d = r.u8("distance");
                    if (d >= kLobbyDistanceCount) r.fail("unknown distance");
                    f.distance = LobbyDistance(d);
                }
                m.filters.push_back(std::move(f));
            }
            break;
        }
        case LobbyMsg::InviteUser:
            m.lobby = r.u64("lobby");
            requireLobby(r, m.lobby);
            m.user = r.u64("user");
            requireUser(r, m.user, "invited user");
            break;
        case LobbyMsg::ResolvePeer:
            m.user = r.u64("user");
            requireUser(r, m.user, "user");
            break;
        case LobbyMsg::VerifyTicket:
            // Any id and ticket may be asked about: a forged one gets "refused".
            m.user = r.u64("user");
            m.bytes = r.bytes8(0, kMaxTicketBytes, "ticket");
            break;
        case LobbyMsg::SetPeerPort:
            m.port = r.u16("port");
            break;
        case LobbyMsg::Welcome:
            m.user = r.u64("user");
            requireUser(r, m.user, "user");
            // Unlike the ticket in VerifyTicket, this one may not be empty.
            m.bytes = r.bytes8(1, kMaxTicketBytes, "ticket");
            break;
        case LobbyMsg::Error:
            m.code = r.u8("error code");
            if (r.ok() && (m.code < 1 || m.code > kLobbyErrorCodeMax)) r.fail("unknown error code");
            m.value = r.str(2, 0, kMaxErrorText, "error text");
            break;
        case LobbyMsg::LobbyCreated:
            m.code = r.u8("result");
            // Results start at 1, so 0 is refused. NoConnection serves as the highest value; a
            // result added after it would be refused until this bound moves.
            if (r.ok() && (m.code < 1 || m.code > uint8_t(LobbyResult::NoConnection))) r.fail("unknown result");
            m.lobbies = readInfos(r, 1);
            // Compares two yes-or-no answers, which must agree: Ok without a lobby fails, and so
            // does a failure that brings one.
            if (r.ok() && (m.code == uint8_t(LobbyResult::Ok)) != (m.lobbies.size() == 1))
                r.fail("a created lobby comes with its state, a failure without");
            break;
        case LobbyMsg::LobbyEnter:
            m.lobby = r.u64("lobby");
            requireLobby(r, m.lobby);
            m.code = r.u8("response");
            if (r.ok() && (m.code < 1 || m.code > uint8_t(LobbyEnterResponse::Error))) r.fail("unknown response");
            m.lobbies = readInfos(r, 1);
            if (r.ok() && (m.code == uint8_t(LobbyEnterResponse::Success)) != (m.lobbies.size() == 1))
                r.fail("an entered lobby comes with its state, a refusal without");
            // The id stands twice in this message, once as a field and once in the state, and the
            // two must agree. A refusal has no state to compare.
            if (r.ok() && !m.lobbies.empty() && m.lobbies[0].id != m.lobby) r.fail("state of another lobby");
            break;
        case LobbyMsg::LobbyMatchList:
            m.lobbies = readInfos(r, 0xffff);
            break;
        case LobbyMsg::LobbyDataUpdate:
            m.lobby = r.u64("lobby");
            requireLobby(r, m.lobby);
            m.user = r.u64("member");
            m.lobbies = readInfos(r, 1);
            // The size test comes first because lobbies[0] does not exist in an empty list.
            if (r.ok() && (m.lobbies.size() != 1 || m.lobbies[0].id != m.lobby)) r.fail("an update carries its lobby");
            break;
        case LobbyMsg::JoinRequested:
            m.lobby = r.u64("lobby");
            requireLobby(r, m.lobby);
            m.user = r.u64("user");
            requireUser(r, m.user, "inviting user");
            break;
        case LobbyMsg::PeerAddress:
            m.user = r.u64("user");
            m.code = r.flag("found") ? 1 : 0;
            m.address = r.u32("address");
            m.port = r.u16("port");
            // Leftover values beside a cleared found flag would give one meaning several
            // encodings, so both fields must be zero.
            if (r.ok() && !m.code && (m.address || m.port)) r.fail("an unknown peer has no address");
            break;
        case LobbyMsg::TicketVerdict:
            m.user = r.u64("user");
            m.code = r.flag("verdict") ? 1 : 0;
            m.value = r.str(2, 0, kMaxErrorText, "reason");
            break;
    }
    // Must come after the last field is read, as it refuses whatever remains. A body cut short
    // keeps its earlier error, which gets the message name in front, as in "join lobby: truncated
    // at lobby".
    r.end();
    if (!r.ok()) {
        error = std::string(lobbyMsgName(m.type)) + ": " + r.error();
        return std::nullopt;
    }
    return m;
}

}  // namespace tp
