// The lobby protocol's codec: every message round-trips to the same bytes,
// and the reader refuses what the writer never produces.
#include <gtest/gtest.h>

#include "engine/lobby/lobby_protocol.h"

using namespace tp;

namespace {

// Encodes sample messages and decodes them again, then damages valid bodies and checks that the
// decoder refuses them with the right reason. `samples()` feeds all of this: the round-trip test
// walks the whole list, while the others pick single entries, so both its order and its contents
// matter. The damage is done at fixed byte offsets, which means that a change to a message's
// layout or to its sample must be followed by a change to the offsets in the cases.
constexpr uint64_t kUser = kUserIdBase | 7;
constexpr uint64_t kLobby = kLobbyIdBase | 3;

LobbyInfo sampleInfo() {
    LobbyInfo i;
    i.id = kLobby;
    i.owner = kUser;
    i.members = 2;
    i.memberLimit = 10;
    // The keys stand in byte order, capitals before small letters, because the reader refuses data
    // that is not sorted.
    i.data = {{"Code", "ABC123"}, {"HostAddress", std::to_string(kUser)}, {"name", "chair"}};
    return i;
}

// Hello must stay first, since the size test takes `samples()[0]`. Where a type appears twice, the
// entry carrying a lobby comes first, and that is the one `byType` finds.
std::vector<LobbyMessage> samples() {
    std::vector<LobbyMessage> out;
    auto add = [&](LobbyMsg t, auto fill) {
        LobbyMessage m;
        m.type = t;
        // A request number other than zero, so that the comparison would notice if it were lost on
        // the way.
        m.request = 42;
        fill(m);
        out.push_back(m);
    };
    add(LobbyMsg::Hello, [](auto& m) { m.number = kLobbyProtocolVersion, m.port = 7777; });
    add(LobbyMsg::CreateLobby, [](auto& m) { m.code = uint8_t(LobbyType::Public), m.number = 16; });
    add(LobbyMsg::SetLobbyData, [](auto& m) { m.lobby = kLobby, m.key = "Code", m.value = "ABC123"; });
    add(LobbyMsg::SetLobbyJoinable, [](auto& m) { m.lobby = kLobby, m.code = 1; });
    add(LobbyMsg::JoinLobby, [](auto& m) { m.lobby = kLobby; });
    add(LobbyMsg::LeaveLobby, [](auto& m) { m.lobby = kLobby; });
    add(LobbyMsg::RequestLobbyList, [](auto& m) {
        m.filters.push_back({LobbyFilter::Kind::StringEqual, "Code", "ABC123"});
        LobbyFilter d;
        // A distance filter sets no key or value, unlike the string filter before it, so both
        // shapes of a filter go through the codec.
        d.kind = LobbyFilter::Kind::Distance;
        d.distance = LobbyDistance::Close;
        m.filters.push_back(d);
    });
    add(LobbyMsg::InviteUser, [](auto& m) { m.lobby = kLobby, m.user = kUser; });
    add(LobbyMsg::ResolvePeer, [](auto& m) { m.user = kUser; });
    add(LobbyMsg::VerifyTicket, [](auto& m) { m.user = kUser, m.bytes = std::vector<uint8_t>(32, 9); });
    add(LobbyMsg::SetPeerPort, [](auto& m) { m.port = 7777; });
    add(LobbyMsg::Welcome, [](auto& m) { m.user = kUser, m.bytes = std::vector<uint8_t>(32, 1); });
    add(LobbyMsg::Error, [](auto& m) { m.code = uint8_t(LobbyErrorCode::NotOwner), m.value = "no"; });
    add(LobbyMsg::LobbyCreated, [](auto& m) { m.code = uint8_t(LobbyResult::Ok), m.lobbies = {sampleInfo()}; });
    // A failed creation carries no lobby; the Ok answer above must carry one.
    add(LobbyMsg::LobbyCreated, [](auto& m) { m.code = uint8_t(LobbyResult::LimitExceeded); });
    add(LobbyMsg::LobbyEnter, [](auto& m) {
        m.lobby = kLobby, m.code = uint8_t(LobbyEnterResponse::Success), m.lobbies = {sampleInfo()};
    });
    add(LobbyMsg::LobbyEnter, [](auto& m) { m.lobby = kLobby, m.code = uint8_t(LobbyEnterResponse::Full); });
    add(LobbyMsg::LobbyMatchList, [](auto& m) { m.lobbies = {sampleInfo(), sampleInfo()}; });
    // The changed member is the lobby's own id here, which stands for the lobby's data and not for
    // one of its users.
    add(LobbyMsg::LobbyDataUpdate, [](auto& m) { m.lobby = kLobby, m.user = kLobby, m.lobbies = {sampleInfo()}; });
    add(LobbyMsg::JoinRequested, [](auto& m) { m.lobby = kLobby, m.user = kUser; });
    add(LobbyMsg::PeerAddress, [](auto& m) { m.user = kUser, m.code = 1, m.address = 0x7f000001, m.port = 7777; });
    add(LobbyMsg::TicketVerdict, [](auto& m) { m.user = kUser, m.value = "the ticket was not issued to that user"; });
    return out;
}

}  // namespace

TEST(LobbyProtocol, EveryMessageRoundTripsToTheSameBytes) {
    for (const LobbyMessage& m : samples()) {
        std::vector<uint8_t> body = encodeLobbyBody(m);
        std::string why;
        auto back = decodeLobbyBody(body, why);
        ASSERT_TRUE(back) << lobbyMsgName(m.type) << ": " << why;
        EXPECT_EQ(*back, m) << lobbyMsgName(m.type);
        // Encoding again proves there is one byte form per message; the equality above would not
        // notice a field that was written differently but read as the same value.
        EXPECT_EQ(encodeLobbyBody(*back), body) << lobbyMsgName(m.type);
        // Every proper prefix is refused as truncated, never read past its end.
        for (size_t n = 0; n < body.size(); ++n)
            EXPECT_FALSE(decodeLobbyBody(std::span(body.data(), n), why)) << lobbyMsgName(m.type) << " cut at " << n;
    }
}

TEST(LobbyProtocol, HelloIsNeverSmallerThanTheWelcome) {
    LobbyMessage hello = samples()[0];
    LobbyMessage welcome;
    welcome.type = LobbyMsg::Welcome;
    welcome.user = kUser;
    welcome.bytes = std::vector<uint8_t>(kMaxTicketBytes, 1);  // the largest ticket the format allows
    // The Welcome answers a Hello from a stranger, so even with the largest ticket it must not
    // exceed the request. The Hello is padded with zeros, which leaves it room.
    EXPECT_GE(encodeLobbyBody(hello).size(), encodeLobbyBody(welcome).size());
}

TEST(LobbyProtocol, RefusesWhatTheWriterNeverProduces) {
    struct Case {
        const char* name;
        // Turns a valid body into the bad one; `why` is a piece of the reason the decoder must
        // give, or null if only the refusal counts.
        std::function<void(std::vector<uint8_t>&)> spoil;
        LobbyMsg type;
        const char* why;
    };
    auto byType = [](LobbyMsg t) {
        for (auto& m : samples())
            if (m.type == t) return encodeLobbyBody(m);
        return std::vector<uint8_t>{};
    };
    // Offsets: type 0, request 1..4, fields from 5.
    std::vector<Case> cases = {
        {"trailing byte", [](auto& b) { b.push_back(0); }, LobbyMsg::JoinLobby, "after the last field"},
        {"unknown type", [](auto& b) { b[0] = 200; }, LobbyMsg::JoinLobby, "unknown message type"},
        {"padding not zero", [](auto& b) { b.back() = 1; }, LobbyMsg::Hello, "padding"},
        {"lobby type 9", [](auto& b) { b[5] = 9; }, LobbyMsg::CreateLobby, "lobby type"},
        {"member limit 0", [](auto& b) { b[6] = 0, b[7] = 0; }, LobbyMsg::CreateLobby, "member limit"},
        {"member limit 251", [](auto& b) { b[6] = 251, b[7] = 0; }, LobbyMsg::CreateLobby, "member limit"},
        {"flag 2", [](auto& b) { b[13] = 2; }, LobbyMsg::SetLobbyJoinable, "not 0 or 1"},
        {"user id as lobby", [](auto& b) { b[11] = 0x10; }, LobbyMsg::JoinLobby, "not a lobby id"},
        {"empty key", [](auto& b) { b.erase(b.begin() + 14, b.begin() + 18), b[13] = 0; }, LobbyMsg::SetLobbyData,
         "key length"},
        {"nine filters", [](auto& b) { b[5] = 9; }, LobbyMsg::RequestLobbyList, "more than 8"},
        {"ticket of 65", [](auto& b) { b[13] = 65, b.resize(14 + 65, 9); }, LobbyMsg::VerifyTicket, "ticket length"},
        {"lobby count beyond the bytes", [](auto& b) { b[5] = 0xff, b[6] = 0xff; }, LobbyMsg::LobbyMatchList,
         "larger than the message"},
        {"created without its lobby", [](auto& b) { b[5] = uint8_t(LobbyResult::Ok); }, LobbyMsg::LobbyCreated,
         nullptr},
        {"unknown address found", [](auto& b) { b[13] = 0; }, LobbyMsg::PeerAddress, "no address"},
    };
    for (auto& c : cases) {
        std::vector<uint8_t> body = byType(c.type);
        // The sample found by type already has a lobby, so this case starts from a failure without
        // one. The spoiler then turns the code into Ok, and the promised lobby is missing.
        if (std::string(c.name) == "created without its lobby") {
            LobbyMessage m;
            m.type = LobbyMsg::LobbyCreated;
            m.code = uint8_t(LobbyResult::Fail);
            body = encodeLobbyBody(m);
        }
        c.spoil(body);
        std::string why;
        EXPECT_FALSE(decodeLobbyBody(body, why)) << c.name;
        if (c.why) {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        }
    }
}

TEST(LobbyProtocol, LobbyDataMustBeSortedUniqueAndNonEmpty) {
    // In turn: keys out of order, the same key twice, and an empty value. The encoder writes each
    // list as given, so the refusal must come from the decoder.
    for (auto data : std::vector<std::vector<std::pair<std::string, std::string>>>{
             {{"b", "1"}, {"a", "1"}}, {{"a", "1"}, {"a", "2"}}, {{"a", ""}}}) {
        LobbyMessage m;
        m.type = LobbyMsg::LobbyMatchList;
        LobbyInfo i = sampleInfo();
        i.data = data;
        m.lobbies = {i};
        std::string why;
        EXPECT_FALSE(decodeLobbyBody(encodeLobbyBody(m), why)) << data[0].first;
    }
}
