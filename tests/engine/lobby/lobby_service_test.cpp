// Clients against a service in this process, over real sockets on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/lobby/lobby_client.h"
#include "tests/engine/lobby/lobby_harness.h"

using namespace tp;
using namespace tp::testing;

namespace {

// Tests the service and the client against each other through real connections. Most tests sign in
// Peers, whose Recorders keep every notification, and then wait with `pump`, which runs the
// callbacks of all the fixture's clients until a condition holds. RawConnection steps around the
// client to send bytes or requests that it would refuse to send, and one test turns this round
// with a fake service that answers nonsense. Notifications arrive only while callbacks run, so a
// test notes a count, makes its call and pumps until the count grows.
struct Recorder {
    std::vector<std::string> order;
    std::vector<LobbyCreated> created;
    std::vector<LobbyEnter> entered;
    std::vector<LobbyMatchList> lists;
    std::vector<LobbyDataUpdate> updates;
    std::vector<GameLobbyJoinRequested> invites;
    // The callbacks capture this recorder by address, so it must stay where it is for as long as a
    // client may call them.
    LobbyCallbacks callbacks() {
        LobbyCallbacks c;
        c.created = [this](auto& n) { created.push_back(n), order.push_back("created"); };
        c.entered = [this](auto& n) { entered.push_back(n), order.push_back("enter"); };
        c.matchList = [this](auto& n) { lists.push_back(n), order.push_back("list"); };
        c.dataUpdate = [this](auto& n) { updates.push_back(n), order.push_back("update"); };
        c.joinRequested = [this](auto& n) { invites.push_back(n), order.push_back("invite"); };
        return c;
    }
};

// A client together with the recorder it reports to. The callbacks are added in the constructor's
// body, when both members exist, and they point into `rec`, so a Peer must not be moved or copied.
struct Peer {
    LobbyClient client;
    Recorder rec;
    explicit Peer(uint16_t port) : client(clientSettings(port)) { client.addCallbacks(rec.callbacks()); }
};

// The service is declared first and so is destroyed last, after the peers that are connected to
// it. `all` only borrows the clients that `peers` owns.
struct LobbyServiceTest : ::testing::Test {
    ServiceThread service;
    std::vector<std::unique_ptr<Peer>> peers;
    std::vector<LobbyClient*> all;

    void SetUp() override { ASSERT_EQ(service.error(), ""); }
    Peer& peer() {
        // Each Peer has its own allocation, so the references held by a test stay valid when the
        // vector grows.
        peers.push_back(std::make_unique<Peer>(service.port()));
        Peer& p = *peers.back();
        EXPECT_TRUE(p.client.init()) << p.client.lastError();
        all.push_back(&p.client);
        return p;
    }
    // Pumps all peers and not just the one that waits, so that each client's view of its lobbies
    // keeps up.
    bool pump(const std::function<bool()>& done) { return pumpUntil(all, done); }
    // Creates a public lobby with a code; returns its id.
    uint64_t host(Peer& p, const std::string& code, int limit = 4, LobbyType type = LobbyType::Public) {
        // Counted before the call, because a peer may host or join several times and an older
        // enter must not satisfy the wait.
        size_t before = p.rec.entered.size();
        p.client.createLobby(type, limit);
        EXPECT_TRUE(pump([&] { return p.rec.entered.size() > before; }));
        uint64_t lobby = p.rec.entered.back().lobby;
        // Returns without waiting for the service to apply the code. A test that searches for it
        // from another client first waits for the owner's data update.
        EXPECT_TRUE(p.client.setLobbyData(lobby, "Code", code));
        return lobby;
    }
    std::vector<uint64_t> search(Peer& p, const std::string& code) {
        size_t before = p.rec.lists.size();
        // An empty code adds no filter, so the search returns every lobby the service is willing
        // to list.
        if (!code.empty()) p.client.addRequestLobbyListStringFilter("Code", code);
        p.client.requestLobbyList();
        EXPECT_TRUE(pump([&] { return p.rec.lists.size() > before; }));
        std::vector<uint64_t> out;
        // The ids belong to the client's latest list, so they are copied out before another
        // request can replace it.
        for (int i = 0; i < int(p.rec.lists.back().lobbiesMatching); ++i) out.push_back(p.client.getLobbyByIndex(i));
        return out;
    }
    LobbyEnterResponse join(Peer& p, uint64_t lobby) {
        size_t before = p.rec.entered.size();
        p.client.joinLobby(lobby);
        EXPECT_TRUE(pump([&] { return p.rec.entered.size() > before; }));
        return p.rec.entered.back().response;
    }
};

// A raw connection, for bytes no client would send.
struct RawConnection {
    int fd = -1;
    explicit RawConnection(uint16_t port) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // An ASSERT would return from the function, which a constructor does not allow, so the
        // failure is only recorded.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "cannot connect";
    }
    ~RawConnection() { ::close(fd); }
    // With MSG_NOSIGNAL a closed connection shows up as a failed send, where SIGPIPE would end the
    // whole test program.
    void sendBytes(const std::vector<uint8_t>& b) { ASSERT_EQ(::send(fd, b.data(), b.size(), MSG_NOSIGNAL), ssize_t(b.size())); }
    void sendFrame(const std::vector<uint8_t>& body) {
        // A frame is the body's length in two bytes, low byte first, and then the body: a body of
        // 300 bytes starts with 0x2C, 0x01.
        std::vector<uint8_t> f = {uint8_t(body.size()), uint8_t(body.size() >> 8)};
        f.insert(f.end(), body.begin(), body.end());
        sendBytes(f);
    }
    void sendMessage(const LobbyMessage& m) { sendFrame(encodeLobbyBody(m)); }
    // The next frame within 10 s (a loaded machine can stall), with its total size; nothing when the service closed or kept silent.
    std::optional<LobbyMessage> next(size_t* frameBytes = nullptr, double seconds = 10) {
        std::vector<uint8_t> buf;
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (buf.size() >= 2) {
                size_t len = buf[0] | size_t(buf[1]) << 8;
                // The frame is complete once the two length bytes and `len` more have arrived;
                // until then the loop goes on reading.
                if (buf.size() >= 2 + len) {
                    std::string why;
                    if (frameBytes) *frameBytes = 2 + len;
                    return decodeLobbyBody(std::span(buf.data() + 2, len), why);
                }
            }
            pollfd p{fd, POLLIN, 0};
            // Waits in slices of 50 ms, so that the deadline is checked even if nothing ever
            // arrives.
            if (::poll(&p, 1, 50) <= 0) continue;
            uint8_t b;  // one byte at a time: never reads into the next frame
            if (::recv(fd, &b, 1, 0) != 1) return std::nullopt;
            buf.push_back(b);
        }
        return std::nullopt;
    }
    bool closedByPeer() {
        pollfd p{fd, POLLIN, 0};
        // True only if the stream ends within two seconds with nothing left to read; an unread
        // answer makes it false as well.
        if (::poll(&p, 1, 2000) <= 0) return false;
        uint8_t b;
        return ::recv(fd, &b, 1, 0) == 0;
    }
};

LobbyMessage hello() {
    LobbyMessage m;
    m.type = LobbyMsg::Hello;
    m.number = kLobbyProtocolVersion;
    return m;
}

}  // namespace

TEST_F(LobbyServiceTest, CreateAnswersCreatedThenEnteredAndTheOwnerWritesAtCreated) {
    Peer& a = peer();
    EXPECT_TRUE(isUserId(a.client.userId()));
    EXPECT_EQ(std::to_string(a.client.userId()).size(), 17u);  // printed as a Steam ID is
    EXPECT_GT(a.client.userId(), 76561197960265728ULL);
    // As the game does: the data is written from within the created notification.
    LobbyCallbacks writeAtCreated;
    // This set is added to the recorder's and does not replace it: `rec.created` is still filled
    // below.
    writeAtCreated.created = [&](const LobbyCreated& n) {
        // Succeeds although the enter has not been reported yet, so the client must already count
        // as the owner when created is called.
        EXPECT_TRUE(a.client.setLobbyData(n.lobby, "HostAddress", std::to_string(a.client.userId())));
    };
    a.client.addCallbacks(writeAtCreated);
    a.client.createLobby(LobbyType::Public, 16);
    ASSERT_TRUE(pump([&] { return a.rec.entered.size() == 1; }));
    EXPECT_EQ(a.rec.order.front(), "created");
    EXPECT_EQ(a.rec.order[1], "enter");
    EXPECT_EQ(a.rec.created[0].result, LobbyResult::Ok);
    uint64_t lobby = a.rec.created[0].lobby;
    EXPECT_EQ(a.rec.entered[0].lobby, lobby);
    EXPECT_EQ(a.rec.entered[0].response, LobbyEnterResponse::Success);
    EXPECT_EQ(a.client.getNumLobbyMembers(lobby), 1);
    // The enter answer was sent before the write reached the service; the owner still reads its write.
    EXPECT_EQ(a.client.getLobbyData(lobby, "HostAddress"), std::to_string(a.client.userId()));
    // A stranger listing the lobby sees what the owner wrote.
    Peer& b = peer();
    // The update shows that the service has applied the write; a search before that could list the
    // lobby without its data.
    ASSERT_TRUE(pump([&] { return !a.rec.updates.empty(); }));
    auto found = search(b, "");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(b.client.getLobbyData(lobby, "HostAddress"), std::to_string(a.client.userId()));
}

TEST_F(LobbyServiceTest, CodeSearchJoinAndFiltersResetAfterEachRequest) {
    Peer& a = peer();
    Peer& b = peer();
    Peer& c = peer();
    uint64_t la = host(a, "AAAAAA");
    uint64_t lb = host(b, "BBBBBB");
    // One update per lobby, for the code each host wrote. Only then can both codes be searched
    // for.
    ASSERT_TRUE(pump([&] { return a.rec.updates.size() == 1 && b.rec.updates.size() == 1; }));
    EXPECT_EQ(search(c, "BBBBBB"), std::vector<uint64_t>{lb});
    EXPECT_EQ(search(c, "CCCCCC"), std::vector<uint64_t>{});
    // The expected order is the order in which the lobbies were created.
    EXPECT_EQ(search(c, ""), (std::vector<uint64_t>{la, lb}));  // the earlier filters are gone
    EXPECT_EQ(join(c, lb), LobbyEnterResponse::Success);
    EXPECT_EQ(c.client.getLobbyData(lb, "Code"), "BBBBBB");
    // The joiner knows the full count as soon as it has entered; the owner hears of it in a
    // separate message, so its count is awaited next.
    EXPECT_EQ(c.client.getNumLobbyMembers(lb), 2);
    // The owner hears of the new member, and every member of the data.
    ASSERT_TRUE(pump([&] { return b.client.getNumLobbyMembers(lb) == 2; }));
    EXPECT_TRUE(b.client.setLobbyData(lb, "name", "room"));
    ASSERT_TRUE(pump([&] { return c.client.getLobbyData(lb, "name") == "room"; }));
    // An update that names the lobby itself as the member is about the lobby's data, not about a
    // user.
    EXPECT_EQ(c.rec.updates.back().member, lb);
}

TEST_F(LobbyServiceTest, JoinAnswersAndWhatIsListed) {
    Peer& owner = peer();
    Peer& x = peer();
    Peer& y = peer();
    // A limit of 2 counts the owner, so one joiner fills it.
    uint64_t small = host(owner, "SMALL1", 2);
    uint64_t closed = host(owner, "CLOSED");
    ASSERT_TRUE(owner.client.setLobbyJoinable(closed, false));
    uint64_t priv = host(owner, "PRIVAT", 4, LobbyType::Private);
    // Four updates are due: one for each of the three codes and one for the change to not
    // joinable. Searching earlier could still list the closed lobby.
    ASSERT_TRUE(pump([&] { return owner.rec.updates.size() >= 4; }));
    EXPECT_EQ(search(x, ""), std::vector<uint64_t>{small});
    EXPECT_EQ(join(x, small), LobbyEnterResponse::Success);
    EXPECT_EQ(join(y, small), LobbyEnterResponse::Full);
    EXPECT_EQ(search(y, ""), std::vector<uint64_t>{});  // full is not listed
    EXPECT_EQ(join(y, closed), LobbyEnterResponse::NotAllowed);
    EXPECT_EQ(join(y, priv), LobbyEnterResponse::NotAllowed);
    // The id has the form of a lobby id but belongs to no lobby, so the answer comes from the
    // lookup and not from a format check.
    EXPECT_EQ(join(y, kLobbyIdBase | 0xfffffff), LobbyEnterResponse::DoesNotExist);
}

TEST_F(LobbyServiceTest, OnlyTheOwnerWritesAndOwnershipPassesOnLeaving) {
    Peer& a = peer();
    Peer& b = peer();
    uint64_t lobby = host(a, "OWNER1");
    ASSERT_EQ(join(b, lobby), LobbyEnterResponse::Success);
    // The refusal is the return value itself, so it comes from the client, without asking the
    // service.
    EXPECT_FALSE(b.client.setLobbyData(lobby, "Code", "STOLEN"));
    EXPECT_FALSE(b.client.setLobbyJoinable(lobby, false));
    a.client.leaveLobby(lobby);
    // With the owner gone the remaining member takes over, and it learns so by a message, which
    // has to be pumped for.
    ASSERT_TRUE(pump([&] { return b.client.lobbyOwner(lobby) == b.client.userId(); }));
    EXPECT_EQ(b.client.getNumLobbyMembers(lobby), 1);
    EXPECT_TRUE(b.client.setLobbyData(lobby, "Code", "MINE00"));
    // The update can only be delivered by callbacks, so counting after the write cannot miss it.
    size_t seen = b.rec.updates.size();
    ASSERT_TRUE(pump([&] { return b.rec.updates.size() > seen; }));
    EXPECT_EQ(b.client.getLobbyData(lobby, "Code"), "MINE00");
    // The last one out removes it.
    b.client.leaveLobby(lobby);
    Peer& c = peer();
    EXPECT_EQ(join(c, lobby), LobbyEnterResponse::DoesNotExist);
}

TEST_F(LobbyServiceTest, AServiceRefusesAWriteFromAMemberWhoIsNotTheOwner) {
    Peer& a = peer();
    Peer& b = peer();
    uint64_t lobby = host(a, "GUARD1");
    // A LobbyClient that is not the owner refuses this write itself, so the member is played over
    // a raw connection to put the service's own check to work.
    RawConnection raw(service.port());
    raw.sendMessage(hello());
    auto w = raw.next();
    ASSERT_TRUE(w && w->type == LobbyMsg::Welcome);
    LobbyMessage j;
    j.type = LobbyMsg::JoinLobby;
    j.lobby = lobby;
    raw.sendMessage(j);
    ASSERT_EQ(raw.next()->code, uint8_t(LobbyEnterResponse::Success));
    LobbyMessage s;
    s.type = LobbyMsg::SetLobbyData;
    // The error repeats this number, which is how an answer is matched to its request.
    s.request = 5;
    s.lobby = lobby;
    s.key = "Code";
    s.value = "STOLEN";
    raw.sendMessage(s);
    auto e = raw.next();
    ASSERT_TRUE(e && e->type == LobbyMsg::Error);
    EXPECT_EQ(e->code, uint8_t(LobbyErrorCode::NotOwner));
    EXPECT_EQ(e->request, 5u);
    EXPECT_EQ(search(b, "STOLEN"), std::vector<uint64_t>{});
    // The old code is still found, so the refused write changed nothing.
    EXPECT_EQ(search(b, "GUARD1"), std::vector<uint64_t>{lobby});
}

TEST_F(LobbyServiceTest, InvitationArrivesAsAJoinRequestAndOpensAPrivateLobby) {
    Peer& a = peer();
    Peer& b = peer();
    uint64_t lobby = host(a, "INVITE", 4, LobbyType::Private);
    ASSERT_TRUE(a.client.inviteUserToLobby(lobby, b.client.userId()));
    ASSERT_TRUE(pump([&] { return !b.rec.invites.empty(); }));
    EXPECT_EQ(b.rec.invites[0].lobby, lobby);
    EXPECT_EQ(b.rec.invites[0].friendId, a.client.userId());
    // Without the invitation this join would be answered NotAllowed, as for any other stranger to
    // a private lobby.
    EXPECT_EQ(join(b, lobby), LobbyEnterResponse::Success);
    // Only members invite: the client will not, and neither will the service.
    Peer& c = peer();
    // False comes back at once from the client, since c is not in the lobby.
    EXPECT_FALSE(c.client.inviteUserToLobby(lobby, b.client.userId()));
}

TEST_F(LobbyServiceTest, TicketIsConfirmedForItsUserOnlyAndAForgedOneIsRefused) {
    Peer& host = peer();
    Peer& joiner = peer();
    Peer& other = peer();
    struct Verdict {
        bool done = false, ok = false;
        std::string reason;
    };
    // Asks the service through the host and pumps until the verdict is in, so each call reads like
    // a plain function.
    auto ask = [&](uint64_t user, std::vector<uint8_t> ticket) {
        Verdict v;
        host.client.verifyTicket(user, ticket, [&v](bool ok, const std::string& reason) { v = {true, ok, reason}; });
        EXPECT_TRUE(pump([&] { return v.done; }));
        return v;
    };
    EXPECT_TRUE(ask(joiner.client.userId(), joiner.client.ticket()).ok);
    // The joiner's ticket does not make anyone else the joiner, nor the joiner anyone else.
    Verdict stolen = ask(other.client.userId(), joiner.client.ticket());
    EXPECT_FALSE(stolen.ok);
    EXPECT_NE(stolen.reason, "");
    std::vector<uint8_t> forged = joiner.client.ticket();
    // One flipped bit keeps the length right, so the content alone must give the forgery away.
    forged[0] ^= 1;
    EXPECT_FALSE(ask(joiner.client.userId(), forged).ok);
    EXPECT_FALSE(ask(joiner.client.userId(), {}).ok);
    // A well-formed user id that was not given to any of these clients, together with a ticket
    // that is real.
    EXPECT_FALSE(ask(kUserIdBase | 12345, joiner.client.ticket()).ok);
    EXPECT_FALSE(ask(joiner.client.userId(), std::vector<uint8_t>(65, 1)).ok);  // refused before sending
    // Once the joiner is gone its ticket confirms nothing.
    std::vector<uint8_t> ticket = joiner.client.ticket();
    uint64_t id = joiner.client.userId();
    joiner.client.shutdown();
    Verdict after;
    for (int i = 0; i < 200 && !after.done; ++i) {  // the service notices the closed connection
        // The service may still know the joiner for a moment, so a confirmation is not yet a
        // failure: `done` is cleared and the question is asked again, up to 200 times with 5 ms
        // between. The first refusal ends the loop.
        after = ask(id, ticket);
        if (after.ok) after.done = false, std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(after.ok);
}

TEST_F(LobbyServiceTest, PeerAddressesOnlyForLobbyMates) {
    Peer& a = peer();
    Peer& b = peer();
    a.client.setPeerPort(7777);
    uint64_t lobby = host(a, "PEERS1");
    auto resolve = [&](Peer& who, uint64_t user) {
        // An empty result is a valid answer, so `done` is needed to tell "no address" from "no
        // answer yet".
        bool done = false;
        std::optional<PeerAddress> got;
        who.client.resolvePeer(user, [&](std::optional<PeerAddress> p) { done = true, got = p; });
        EXPECT_TRUE(pump([&] { return done; }));
        return got;
    };
    // The lobby exists and a has announced its port, but b is not in the lobby yet.
    EXPECT_FALSE(resolve(b, a.client.userId()));  // a stranger learns nothing
    ASSERT_EQ(join(b, lobby), LobbyEnterResponse::Success);
    auto got = resolve(b, a.client.userId());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->ip, "127.0.0.1");
    EXPECT_EQ(got->port, 7777);
    EXPECT_FALSE(resolve(a, b.client.userId()));  // b announced no port
}

TEST_F(LobbyServiceTest, AClientThatGoesAwayLeavesItsLobbies) {
    Peer& a = peer();
    Peer& b = peer();
    uint64_t lobby = host(a, "GONE00");
    ASSERT_EQ(join(b, lobby), LobbyEnterResponse::Success);
    // The count must reach 2 first; otherwise the wait for 1 below would be satisfied by the state
    // from before b joined.
    ASSERT_TRUE(pump([&] { return a.client.getNumLobbyMembers(lobby) == 2; }));
    b.client.shutdown();
    ASSERT_TRUE(pump([&] { return a.client.getNumLobbyMembers(lobby) == 1; }));
}

TEST_F(LobbyServiceTest, MalformedAndOversizedRequestsGetAnErrorAndTheConnectionGoesOn) {
    RawConnection raw(service.port());
    raw.sendMessage(hello());
    ASSERT_EQ(raw.next()->type, LobbyMsg::Welcome);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        LobbyErrorCode code;
    };
    // The announced length is followed by exactly that many bytes. The service has to pass over
    // all of them to find the start of the next frame.
    std::vector<uint8_t> huge = {0xff, 0xff};  // a 65535-byte request
    huge.resize(2 + 65535, 0xAB);
    // The length 6 is honest: one byte of type, four of request number and one of a lobby id that
    // needs eight. The frame is whole and only its content is short.
    std::vector<uint8_t> bad = {6, 0, uint8_t(LobbyMsg::JoinLobby), 1, 0, 0, 0, 1};  // truncated lobby id
    // A well-formed frame whose type is one the service sends and does not accept.
    std::vector<uint8_t> answer = {5, 0, uint8_t(LobbyMsg::Welcome), 0, 0, 0, 0};   // not a request
    std::vector<Case> cases = {{"oversized", huge, LobbyErrorCode::TooLarge},
                               {"truncated", bad, LobbyErrorCode::BadRequest},
                               {"an answer sent as a request", answer, LobbyErrorCode::BadRequest}};
    for (auto& c : cases) {
        raw.sendBytes(c.bytes);
        auto e = raw.next();
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e->type, LobbyMsg::Error) << c.name;
        EXPECT_EQ(e->code, uint8_t(c.code)) << c.name << ": " << e->value;
        // Still answering.
        LobbyMessage list;
        // A valid request after each bad one shows that the service still finds the frame borders
        // and has not closed the connection.
        list.type = LobbyMsg::RequestLobbyList;
        raw.sendMessage(list);
        auto l = raw.next();
        ASSERT_TRUE(l) << c.name;
        EXPECT_EQ(l->type, LobbyMsg::LobbyMatchList) << c.name;
    }
}

TEST_F(LobbyServiceTest, BeforeHelloNoAnswerOutgrowsItsRequest) {
    RawConnection raw(service.port());
    // A small request that is not Hello: the error is cut to the request's size.
    LobbyMessage join;
    join.type = LobbyMsg::JoinLobby;
    join.lobby = kLobbyIdBase | 1;
    // Type, request number and lobby id make 1 + 4 + 8 = 13 bytes, so with its two length bytes
    // the answer may take 15 at most.
    std::vector<uint8_t> body = encodeLobbyBody(join);
    raw.sendFrame(body);
    size_t bytes = 0;
    auto e = raw.next(&bytes);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, uint8_t(LobbyErrorCode::NotSignedIn));
    EXPECT_LE(bytes, body.size() + 2);
    // Hello's own answer is no larger than Hello.
    std::vector<uint8_t> h = encodeLobbyBody(hello());
    // The same connection may still sign in: one refused request does not shut it out.
    raw.sendFrame(h);
    auto w = raw.next(&bytes);
    ASSERT_TRUE(w && w->type == LobbyMsg::Welcome);
    EXPECT_LE(bytes, h.size() + 2);
    // Junk from a stranger is closed after a few frames, unanswered when tiny.
    RawConnection junk(service.port());
    // Each body is a single byte, too small for any error to fit. Had the service answered,
    // closedByPeer would read that byte and return false.
    for (int i = 0; i < 3; ++i) junk.sendFrame({0xEE});
    EXPECT_TRUE(junk.closedByPeer());
}

TEST_F(LobbyServiceTest, RequestsBeyondTheRateAreDropped) {
    // The fixture's service is not needed here; the limit is tested on one with its own settings.
    service.stop();
    LobbyServiceSettings s;
    s.requestsPerSecond = 5;  // a burst of 10
    ServiceThread slow(s);
    RawConnection raw(slow.port());
    raw.sendMessage(hello());
    ASSERT_EQ(raw.next()->type, LobbyMsg::Welcome);
    LobbyMessage list;
    list.type = LobbyMsg::RequestLobbyList;
    // All 30 are sent without reading between them, so they arrive far faster than five a second.
    for (int i = 0; i < 30; ++i) raw.sendMessage(list);
    int lists = 0, limited = 0;
    // Reads until the service has been silent for 0.3 seconds, which ends the count.
    while (auto m = raw.next(nullptr, 0.3)) {
        if (m->type == LobbyMsg::LobbyMatchList) ++lists;
        if (m->type == LobbyMsg::Error && m->code == uint8_t(LobbyErrorCode::RateLimited)) ++limited;
    }
    // The range around the burst of 10 leaves room for the Hello using one of the ten, giving 9,
    // and for one more allowed while the requests arrive, since five a second is one every 200 ms,
    // giving 11.
    EXPECT_GE(lists, 9);
    EXPECT_LE(lists, 11);
    EXPECT_EQ(limited, 1);  // one complaint, not one per request
}

TEST_F(LobbyServiceTest, CallsWithoutAConnectionAreAnsweredAtTheNextCallbacks) {
    // This client is never initialised, so none of its calls can reach the service.
    LobbyClient offline(clientSettings(service.port()));
    Recorder rec;
    offline.addCallbacks(rec.callbacks());
    offline.createLobby(LobbyType::Public, 4);
    offline.joinLobby(kLobbyIdBase | 1);
    offline.requestLobbyList();
    EXPECT_TRUE(rec.order.empty());  // only ever from runCallbacks
    offline.runCallbacks();
    // Every call gets its answer, in the order of the calls, so a caller waiting for one is not
    // left hanging.
    EXPECT_EQ(rec.order, (std::vector<std::string>{"created", "enter", "list"}));
    EXPECT_EQ(rec.created[0].result, LobbyResult::NoConnection);
    EXPECT_EQ(rec.entered[0].response, LobbyEnterResponse::Error);
    EXPECT_FALSE(offline.setLobbyData(kLobbyIdBase | 1, "Code", "X"));
}

TEST(LobbyPeerAddress, APeerOnTheServicesMachineIsGivenByTheAddressTheRequesterUsed) {
    // Addresses are numbers with the first part in the highest byte, so 0x7f000001 is 127.0.0.1.
    constexpr uint32_t kLoop = 0x7f000001, kHostLan = 0xc0a80105, kJoinerLan = 0xc0a80107;
    struct Case {
        // `service` is the address at which the requester reached the service. In the second case
        // the peer is known as loopback, which would lead the joiner to its own machine, so it is
        // given the service's address instead.
        uint32_t peer, requester, service, expected;
    } cases[] = {
        {kLoop, kLoop, kLoop, kLoop},              // all on one machine
        {kLoop, kJoinerLan, kHostLan, kHostLan},   // host beside the service, joiner on the LAN
        {kJoinerLan, kLoop, kLoop, kJoinerLan},    // a LAN peer stays where it is
        {kJoinerLan, kHostLan, kHostLan, kJoinerLan},
    };
    for (auto& c : cases) EXPECT_EQ(addressAsSeenBy(c.peer, c.requester, c.service), c.expected);
}

TEST(LobbyClientAgainstABadService, ANonsenseAnswerEndsTheConnectionAndEveryWaitingCallHearsSo) {
    // A listening socket that plays service: a proper Welcome, then garbage.
    int ls = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // Listening starts before the thread does, so the client can connect even if the fake service
    // has not reached accept yet.
    ASSERT_EQ(::listen(ls, 1), 0);
    timeval bound{3, 0};  // every wait of the fake service ends, whatever the client does
    setsockopt(ls, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    socklen_t len = sizeof a;
    getsockname(ls, reinterpret_cast<sockaddr*>(&a), &len);
    std::thread fake([ls] {
        int c = ::accept(ls, nullptr, nullptr);
        // When no client comes, accept gives up after the time limit, and the thread ends so that
        // the join below returns.
        if (c < 0) return;
        timeval bound{3, 0};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        uint8_t buf[256];
        ::recv(c, buf, sizeof buf, 0);  // the Hello
        LobbyMessage w;
        w.type = LobbyMsg::Welcome;
        w.user = kUserIdBase | 9;
        // The ticket has the proper length, so the client accepts this Welcome and signs in.
        w.bytes.assign(kTicketBytes, 3);
        std::vector<uint8_t> out;
        writeLobbyFrame(w, out);
        ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
        ::recv(c, buf, sizeof buf, 0);  // the verify request
        // The length, 3, matches the bytes that follow, so the frame arrives whole and the client
        // has to fail on decoding its content.
        std::vector<uint8_t> junk = {3, 0, 0xEE, 0xEE, 0xEE};
        ::send(c, junk.data(), junk.size(), MSG_NOSIGNAL);
        ::recv(c, buf, sizeof buf, 0);  // until the client hangs up
        ::close(c);
    });
    LobbyClient client(clientSettings(ntohs(a.sin_port)));
    // EXPECT and not ASSERT: an early return would destroy `fake` while it is still joinable, and
    // that ends the program.
    EXPECT_TRUE(client.init()) << client.lastError();
    int verdict = -1;
    std::string reason;
    client.verifyTicket(kUserIdBase | 5, std::vector<uint8_t>(kTicketBytes, 1), [&](bool ok, const std::string& r) {
        verdict = ok, reason = r;
    });
    // No verdict was ever sent. The client itself must call back with false and a reason when it
    // drops the connection.
    EXPECT_TRUE(pumpUntil({&client}, [&] { return verdict >= 0; }));
    EXPECT_EQ(verdict, 0);
    EXPECT_NE(reason, "");
    EXPECT_FALSE(client.initialised());
    EXPECT_NE(client.lastError().find("bad message"), std::string::npos) << client.lastError();
    // The thread still uses the listening socket, so it is joined before the socket is closed.
    fake.join();
    ::close(ls);
}
