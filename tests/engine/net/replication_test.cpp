// Replicated objects between a host and clients in one process: late joiners,
// references, change masks, calls and their owner check, player replacement,
// disconnects, the registration hash and the ticket verifier.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "net_fixture.h"

namespace tp::net {
namespace {

using namespace testing;

// Runs a host and its clients in one process and compares each client's copies with the host's
// objects. Field changes and client calls travel from the host to the copies, while commands
// travel from a copy to the host, which decides by owner whether to run them. Nothing crosses
// between worlds until frames are pumped, so the tests act, pump until a condition holds, and then
// check. Checks that something did not happen need extra frames after that. Objects are matched
// across worlds by net id, since each world has its own pointers.
TEST(Replication, LateJoinerAfterReplacementResolvesReferencesUnderShuffledSpawns) {
    QuietLog quiet;
    Peer host, client;
    startHost(host);
    // Objects spawned in a shuffled order, each referring to the next one in a
    // ring, so most references point at objects spawned later.
    std::vector<Probe*> probes;
    for (int i = 0; i < 12; ++i) probes.push_back(host.spawnProbe());
    std::vector<int> order(probes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    // The fixed seed keeps the order the same from run to run with a given standard library.
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    for (size_t i = 0; i < order.size(); ++i) {
        // The modulo links the last entry back to the first, so each of the 12 probes is referred
        // to exactly once. A closed ring cannot point only backwards, so some reference must name
        // an object spawned after its holder.
        probes[size_t(order[i])]->other = &probes[size_t(order[(i + 1) % order.size()])]->gameObject();
        probes[size_t(order[i])]->number = order[i];
    }
    // The host's player is replaced before the client arrives.
    Probe* first = host.spawnProbe();
    ASSERT_TRUE(host.manager->addPlayerForConnection(kLocalConnection, &first->gameObject()));
    Probe* second = host.spawnProbe();
    ASSERT_TRUE(host.manager->replacePlayerForConnection(kLocalConnection, &second->gameObject()));
    // No frame has run since the replacement: on the host, ownership changes and the authority
    // callbacks happen within the call itself.
    EXPECT_FALSE(first->isLocalPlayer());
    EXPECT_FALSE(first->hasAuthority());
    EXPECT_TRUE(second->isLocalPlayer());
    EXPECT_EQ(first->authorityStops, 1);
    pumpFrames({&host}, 2);

    join(client, host);
    // Both sides should hold 14 objects: the 12 probes and the two player objects.
    ASSERT_EQ(client.manager->objects().size(), host.manager->objects().size());
    for (Probe* p : probes) {
        Probe* copy = client.probe(p->netId());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->number.get(), p->number.get());
        ASSERT_NE(copy->other.get(), nullptr);
        // The reference resolves to an object in the client's world, so the two ends are compared
        // by net id and not by pointer.
        EXPECT_EQ(copy->other.get()->getComponent<Probe>()->netId(), p->other.id());
        EXPECT_TRUE(copy->otherResolvedAtStart) << "starts run only after the whole world arrived";
        EXPECT_EQ(copy->clientStarts, 1);
    }
    Probe* firstCopy = client.probe(first->netId());
    Probe* secondCopy = client.probe(second->netId());
    EXPECT_FALSE(firstCopy->identity()->isPlayer());
    EXPECT_EQ(firstCopy->identity()->owner(), kNoConnection);
    EXPECT_TRUE(secondCopy->identity()->isPlayer());
    // The copy carries the same owner number as on the host, yet it is not the client's local
    // player. The number alone does not say whose player an object is.
    EXPECT_EQ(secondCopy->identity()->owner(), kLocalConnection);
    EXPECT_FALSE(secondCopy->isLocalPlayer()) << "the host's player is not the client's";
    EXPECT_FALSE(secondCopy->isServer());
    EXPECT_TRUE(secondCopy->isClient());
}

TEST(Replication, ReplacingAClientsPlayerMovesOwnershipOnBothObjects) {
    QuietLog quiet;
    Peer host, client;
    startHost(host);
    join(client, host);
    // The host's own connection comes first in the list and the client joined after it, so the
    // last entry is the client's.
    ConnectionId c = host.manager->connections().back();
    Probe* first = host.spawnProbe();
    ASSERT_TRUE(host.manager->addPlayerForConnection(c, &first->gameObject()));
    // The copy does not exist until the spawn arrives, so the condition has to accept a null
    // probe.
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { auto* p = client.probe(first->netId()); return p && p->isLocalPlayer(); }));
    Probe* firstCopy = client.probe(first->netId());
    EXPECT_EQ(firstCopy->authorityStarts, 1);
    EXPECT_EQ(firstCopy->localPlayerStarts, 1);

    Probe* second = host.spawnProbe();
    ASSERT_TRUE(host.manager->replacePlayerForConnection(c, &second->gameObject()));
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { auto* p = client.probe(second->netId()); return p && p->isLocalPlayer(); }));
    // Only the second object's copy was waited for, so by the time it becomes the local player the
    // first must already have lost that role.
    EXPECT_FALSE(firstCopy->isLocalPlayer());
    EXPECT_FALSE(firstCopy->hasAuthority());
    EXPECT_EQ(firstCopy->authorityStops, 1);
    EXPECT_EQ(host.manager->playerObject(c), &second->gameObject());
    EXPECT_EQ(first->identity()->owner(), kNoConnection);
}

TEST(Replication, DeltasCarryOnlyChangedFieldsInDeclarationOrder) {
    QuietLog quiet;
    Peer host, client;
    startHost(host);
    Probe* p = host.spawnProbe();
    // Set before the client joins, so the text reaches it as part of the full state and leaves
    // masks empty.
    p->name = std::string("before");
    join(client, host);
    Probe* copy = client.probe(p->netId());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name.get(), "before");
    EXPECT_TRUE(copy->masks.empty()) << "the full state is not a delta";

    p->real = 2.5f;
    p->words = std::vector<std::string>{"a", "b"};
    p->number = 0;  // unchanged: sets no bit
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { return !copy->masks.empty(); }));
    // Bits follow the order in which Probe declares its fields, starting at 0: real is 1 and words
    // is 6, giving 2 + 64 = 66. Moving a field in Probe changes these numbers.
    EXPECT_EQ(copy->masks.back(), (1u << 1) | (1u << 6));
    EXPECT_EQ(copy->real.get(), 2.5f);
    EXPECT_EQ(copy->words.get(), (std::vector<std::string>{"a", "b"}));

    p->colour = NetColor{1, 0.5f, 0.5f, 1};
    p->place = Vec3{1, 2, 3};
    p->big = 76561198000000000ull;
    p->flag = true;
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { return copy->masks.size() == 2; }));
    // No frame runs between the four assignments, so they share one delta. The mask is 4 + 16 + 32
    // + 128 = 180 for flag, colour, place and big, although flag was assigned last.
    EXPECT_EQ(copy->masks.back(), (1u << 2) | (1u << 4) | (1u << 5) | (1u << 7));
    EXPECT_EQ(copy->colour.get(), (NetColor{1, 0.5f, 0.5f, 1}));
    EXPECT_EQ(copy->big.get(), 76561198000000000ull);

    // A client's own assignment stays local and is not sent anywhere.
    copy->number = 99;
    // There is no event to wait for when nothing should be sent, so a few frames give a stray
    // value the chance to reach the host.
    pumpFrames({&host, &client}, 5);
    EXPECT_EQ(p->number.get(), 0);
    // Over-long texts and lists are refused where they are written.
    p->name = std::string(40, 'x');
    // The name field is limited to 32 characters. A text of 40 leaves the old value standing and
    // is not cut to fit.
    EXPECT_EQ(p->name.get(), "before");
    p->words = std::vector<std::string>(kMaxListEntries + 1, "w");
    EXPECT_EQ(p->words.get().size(), 2u);
}

TEST(Replication, CallsRightAfterSpawnAndRightBeforeDestroyArrive) {
    QuietLog quiet;
    Peer host, client;
    startHost(host);
    join(client, host);
    Probe* p = host.spawnProbe();
    NetId id = p->netId();
    // Sent before any frame has run, so the spawn must reach the client ahead of the call, or the
    // call would find no object.
    p->sendToClients(Probe::kShout, 1);
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { return client.probe(id) && !client.probe(id)->shouts.empty(); }));
    Probe* copy = client.probe(id);
    EXPECT_EQ(copy->shouts, std::vector<int32_t>{1});
    EXPECT_EQ(p->shouts, std::vector<int32_t>{1}) << "the host's own client runs it too";

    p->sendToClients(Probe::kShout, 2);
    host.manager->destroy(&p->gameObject());
    // The copy is destroyed at the end of the frame that receives both; catch the call before that.
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { return client.manager->find(id) == nullptr; }));
    // The copy and its list of shouts are gone by now and must not be touched, so the manager's
    // counters are read instead: shout 1 and shout 2 make 2.
    EXPECT_EQ(client.manager->counters().clientCallsRun, 2u);
    EXPECT_EQ(client.manager->counters().destroys, 1u);
}

// Who may run a command on which object: only its owner; after a player
// replacement the old object has no owner, so nobody.
TEST(Replication, CommandsRunOnlyFromTheOwner) {
    QuietLog quiet;
    Peer host, a, b;
    startHost(host);
    join(a, host);
    // The first client is passed along so that it keeps running frames while the second one joins.
    join(b, host, {&a});
    std::vector<ConnectionId> conns = host.manager->connections();
    ASSERT_EQ(conns.size(), 3u);
    // Index 0 is the host's own connection and the clients follow in the order they joined.
    ConnectionId ca = conns[1], cb = conns[2];
    Probe* aOld = host.spawnProbe();
    ASSERT_TRUE(host.manager->addPlayerForConnection(ca, &aOld->gameObject()));
    Probe* aNew = host.spawnProbe();
    ASSERT_TRUE(host.manager->replacePlayerForConnection(ca, &aNew->gameObject()));
    Probe* bPlayer = host.spawnProbe();
    ASSERT_TRUE(host.manager->addPlayerForConnection(cb, &bPlayer->gameObject()));
    Probe* nobody = host.spawnProbe();
    // Owned by the host's connection without being its player, which shows that the owner is what
    // counts for commands.
    Probe* hostOwned = host.spawnProbe(kLocalConnection);
    std::vector<Peer*> all{&host, &a, &b};
    ASSERT_TRUE(pumpUntil(all, [&] { return a.probe(hostOwned->netId()) && b.probe(hostOwned->netId()); }));

    struct Case {
        const char* sender;
        Peer* from;
        Probe* object;
        bool accepted;
    } cases[] = {
        {"a", &a, aNew, true},       {"a", &a, aOld, false},    {"a", &a, bPlayer, false},
        {"a", &a, nobody, false},    {"a", &a, hostOwned, false}, {"b", &b, bPlayer, true},
        {"b", &b, aNew, false},      {"b", &b, aOld, false},    {"host", &host, hostOwned, true},
        {"host", &host, aNew, false}, {"host", &host, nobody, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sender) + " on object " + std::to_string(c.object->netId()));
        // The counter and the lists keep growing over the cases, and aNew, for one, is used by
        // three senders. Each case therefore compares with its own starting values.
        uint64_t refusedBefore = host.manager->counters().commandsRefused;
        size_t heardBefore = c.object->heard.size();
        // The sender uses the copy in its own world; for the host this is the object itself.
        Probe* local = c.from->probe(c.object->netId());
        ASSERT_NE(local, nullptr);
        local->sendCommand(Probe::kSay, std::string(c.sender));
        // Either outcome ends the wait. Refusals are counted on the host, so a command that never
        // left the client would run into the time limit and fail the case.
        ASSERT_TRUE(pumpUntil(all, [&] {
            return c.object->heard.size() > heardBefore || host.manager->counters().commandsRefused > refusedBefore;
        }));
        EXPECT_EQ(c.object->heard.size() > heardBefore, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(c.object->heard.back(), c.sender);
        }
    }
}

// A call the server broadcasts goes out once per object: with three player
// objects each client handles it three times.
TEST(Replication, BroadcastCallsArriveOncePerObjectOnEveryClient) {
    QuietLog quiet;
    Peer host, a, b;
    startHost(host);
    join(a, host);
    join(b, host, {&a});
    std::vector<Probe*> players;
    // The list includes the host's own connection, so three player objects are made, one for each
    // peer.
    for (ConnectionId c : host.manager->connections()) {
        players.push_back(host.spawnProbe());
        ASSERT_TRUE(host.manager->addPlayerForConnection(c, &players.back()->gameObject()));
    }
    for (Probe* p : players) p->sendToClients(Probe::kShout, 7);
    std::vector<Peer*> all{&host, &a, &b};
    // A copy that has not arrived yet counts as zero, so this can be asked before the spawns are
    // through.
    auto total = [&](Peer& peer) {
        size_t n = 0;
        for (Probe* p : players)
            if (Probe* copy = peer.probe(p->netId())) n += copy->shouts.size();
        return n;
    };
    ASSERT_TRUE(pumpUntil(all, [&] { return total(a) == 3 && total(b) == 3; }));
    // The wait ends the moment both totals reach 3. The extra frames let a repeated call push a
    // total past that before it is checked again.
    pumpFrames(all, 5);
    EXPECT_EQ(total(host), 3u);
    EXPECT_EQ(total(a), 3u);
    EXPECT_EQ(total(b), 3u);
    // A total of 3 could also come from one object called three times, so each object is checked
    // for exactly one call.
    for (Probe* p : players) EXPECT_EQ(a.probe(p->netId())->shouts.size(), 1u);
}

TEST(Replication, DisconnectRemovesTheClientsObjectsEverywhere) {
    QuietLog quiet;
    Peer host, a, b;
    startHost(host);
    join(a, host);
    join(b, host, {&a});
    ConnectionId ca = host.manager->connections()[1];
    Probe* aPlayer = host.spawnProbe();
    ASSERT_TRUE(host.manager->addPlayerForConnection(ca, &aPlayer->gameObject()));
    Probe* shared = host.spawnProbe();
    // The host destroys this object when its owner leaves, so the id is kept now and the pointer
    // is not used after the disconnect.
    NetId playerId = aPlayer->netId();
    std::vector<Peer*> all{&host, &a, &b};
    ASSERT_TRUE(pumpUntil(all, [&] { return b.probe(playerId) && b.probe(shared->netId()); }));

    a.manager->stop();
    // Stopping clears the client's copies at once, without a frame.
    EXPECT_TRUE(a.manager->objects().empty());
    // Two connections remain: the host's own and that of b.
    ASSERT_TRUE(pumpUntil(all, [&] { return host.manager->connections().size() == 2 && !b.probe(playerId); }));
    EXPECT_EQ(host.manager->find(playerId), nullptr);
    EXPECT_EQ(host.manager->playerObject(ca), nullptr);
    EXPECT_NE(b.probe(shared->netId()), nullptr) << "objects nobody owned stay";
}

TEST(Replication, ARegistrationHashMismatchIsRefusedWithTheReason) {
    QuietLog quiet;
    Peer host;
    // The extra template is never spawned; registering it is enough to change the hash.
    Peer other([](NetworkManager& m) { m.registerTemplate(9, "OnlyInThisBuild", [](GameObject&) {}); });
    EXPECT_NE(host.manager->registrationHash(), other.manager->registrationHash());
    std::vector<std::string> lines;
    // The refusal reason is read from the log text. Both peers write to the same log, so the check
    // below looks for the wording of the client's side.
    int listener = Log::addListener([&](LogLevel, std::string_view text) { lines.emplace_back(text); });
    startHost(host);
    std::string error;
    ASSERT_TRUE(other.manager->startClient("127.0.0.1", host.manager->port(), error)) << error;
    // A true result from startClient means only that the attempt has begun. The refusal comes over
    // the link later and puts the client back offline.
    ASSERT_TRUE(pumpUntil({&host, &other}, [&] { return other.manager->mode() == NetworkManager::Mode::Offline; }));
    Log::removeListener(listener);
    auto said = [&](const std::string& piece) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(piece) != std::string::npos; });
    };
    EXPECT_TRUE(said("disconnected from the host (refused: registration tables differ"));
    EXPECT_FALSE(other.manager->clientReady());
    EXPECT_EQ(host.manager->connections().size(), 1u);  // only the host's own
}

// The lobby's ticket check plugs in here: a verifier that answers a frame later.
TEST(Replication, AForgedTicketIsRefusedByTheVerifier) {
    QuietLog quiet;
    Peer host, honest, forger;
    std::vector<std::pair<ConnectRequest, VerifyAnswer>> pending;
    // The request and its answer function are stored by value, so the decision can be given after
    // the callback has returned, while the connection waits.
    host.manager->setVerifier([&](const ConnectRequest& r, VerifyAnswer answer) { pending.push_back({r, answer}); });
    host.manager->settings().address = "127.0.0.1";
    host.manager->settings().port = 0;
    std::string error;
    // A server started this way has no connection of its own, unlike startHost, so the single
    // connection counted at the end must be a client's.
    ASSERT_TRUE(host.manager->startServer(error)) << error;
    auto ticketFor = [](uint64_t user) {
        std::string t = "ticket-" + std::to_string(user);
        return Bytes(t.begin(), t.end());
    };
    honest.manager->settings().userId = 1001;
    honest.manager->settings().ticket = ticketFor(1001);
    forger.manager->settings().userId = 1001;  // claims the same user
    forger.manager->settings().ticket = ticketFor(2002);
    ASSERT_TRUE(honest.manager->startClient("127.0.0.1", host.manager->port(), error));
    ASSERT_TRUE(forger.manager->startClient("127.0.0.1", host.manager->port(), error));
    std::vector<Peer*> all{&host, &honest, &forger};
    ASSERT_TRUE(pumpUntil(all, [&] { return pending.size() == 2; }));
    for (auto& [req, answer] : pending) {
        // Both requests claim user 1001, so ticket-1001 matches and ticket-2002 does not. The
        // order in which the two arrive makes no difference.
        bool ok = req.ticket == ticketFor(req.userId);
        answer(ok, ok ? "" : "the ticket is not this user's");
    }
    ASSERT_TRUE(pumpUntil(all, [&] {
        return honest.manager->clientReady() && forger.manager->mode() == NetworkManager::Mode::Offline;
    }));
    EXPECT_EQ(host.manager->connections().size(), 1u);
    EXPECT_EQ(host.manager->userIdOf(host.manager->connections()[0]), 1001u);
}

// Two numbers of the same type used as a message; writeValue and readValue define how it looks on
// the wire.
struct Score {
    int32_t red = 0, blue = 0;
};
void writeValue(WireWriter& w, const Score& s) {
    w.svarint(s.red);
    w.svarint(s.blue);
}
// Must read the fields in the order writeValue wrote them. Swapping red and blue would still
// decode without an error, only with the values exchanged.
void readValue(WireReader& r, Score& s) {
    s.red = r.svarint32();
    s.blue = r.svarint32();
}

TEST(Replication, TypedMessagesBothWays) {
    QuietLog quiet;
    // Both peers are built with the same setup, which keeps their registrations alike.
    auto setup = [](NetworkManager& m) { m.registerMessage<Score>("Score"); };
    Peer host(setup), client(setup);
    std::vector<std::pair<ConnectionId, int32_t>> atServer;
    std::vector<int32_t> atHostClient, atClient;
    host.manager->onServerMessage<Score>([&](ConnectionId c, const Score& s) { atServer.push_back({c, s.red}); });
    host.manager->onClientMessage<Score>([&](const Score& s) { atHostClient.push_back(s.blue); });
    client.manager->onClientMessage<Score>([&](const Score& s) { atClient.push_back(s.blue); });
    startHost(host);
    join(client, host);
    // Only red is set on the way to the server and only blue on the way back, so mixed-up fields
    // would show as zeros.
    EXPECT_TRUE(client.manager->sendToServer(Score{3, 0}));
    host.manager->sendToAll(Score{0, 4});
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { return !atServer.empty() && !atClient.empty(); }));
    EXPECT_EQ(atServer[0].first, host.manager->connections()[1]);
    EXPECT_EQ(atServer[0].second, 3);
    EXPECT_EQ(atClient, std::vector<int32_t>{4});
    // The host's own client gets the broadcast too. The wait above does not cover it, so it must
    // have arrived by the time the remote client has its copy.
    EXPECT_EQ(atHostClient, std::vector<int32_t>{4});
}

TEST(Replication, CallsWithoutAServerOrClientAreRefused) {
    QuietLog quiet;
    Peer client;
    std::string error;
    // Nothing listens there: the command cannot go anywhere and says so.
    ASSERT_TRUE(client.manager->startClient("127.0.0.1", 9, error));
    // The start above succeeded though no host answered, so a started client still has to expect a
    // send to be refused.
    EXPECT_FALSE(client.manager->sendToServer(Score{}));
    EXPECT_FALSE(client.manager->spawn(nullptr));
    client.manager->stop();
    EXPECT_EQ(client.manager->mode(), NetworkManager::Mode::Offline);
    // An address that does not parse fails at the call itself, unlike the unanswered one above.
    EXPECT_FALSE(client.manager->startClient("not-an-ip", 7777, error));
}

}  // namespace
}  // namespace tp::net

namespace tp::net {
namespace {

using namespace testing;

// A peer speaking garbage, speaking before it introduced itself, speaking
// another protocol or saying nothing: each is dropped or refused, and the
// host goes on serving everyone else.
TEST(Replication, DamagedOrUnintroducedPeersAreTurnedAway) {
    QuietLog quiet;
    Peer host, honest;
    // Keeps the silent peer's removal well within the five seconds that pumpUntil allows by
    // default.
    host.manager->settings().handshakeTimeout = 0.5f;
    startHost(host);
    // A bare transport has no manager behind it, so it sends no hello by itself and has to be
    // serviced by hand. The callbacks keep referring to the caller's two flags after this returns,
    // so those must outlive the connection's use.
    auto rawPeer = [&](Transport& t, bool& connected, bool& dropped) {
        t.setCallbacks({[&](ConnectionId) { connected = true; }, [&](ConnectionId, DisconnectReason) { dropped = true; },
                        nullptr, nullptr});
        std::string error;
        ConnectionId c = t.connect("127.0.0.1", host.manager->port(), error);
        EXPECT_NE(c, kNoConnection) << error;
        EXPECT_TRUE(pumpUntil({&host}, [&] {
            t.service();
            return connected;
        }));
        return c;
    };
    Transport garbage, silent;
    bool gc = false, gd = false, sc = false, sd = false;
    ConnectionId g = rawPeer(garbage, gc, gd);
    // The connection id is dropped because nothing is ever sent on it; the handshake timeout is
    // what should end this peer.
    rawPeer(silent, sc, sd);

    garbage.send(g, Bytes{0xff, 0xff, 0xff});  // not even a frame
    Bytes early;
    Bytes call;
    encodeMessage(CommandMsg{{1, 0, Probe::kSay.hash, Bytes{}}}, call);
    appendFrame(early, call);
    garbage.send(g, early);  // a command before any hello
    Bytes hello;
    Bytes wrong;
    // The hash is the host's own, so the hello is not turned away for differing registrations and
    // the version 99 is left as the reason.
    encodeMessage(HelloMsg{99, 1, {}, host.manager->registrationHash()}, wrong);
    appendFrame(hello, wrong);
    garbage.send(g, hello);
    ASSERT_TRUE(pumpUntil({&host}, [&] {
        garbage.service();
        silent.service();
        return gd && sd;
    }));
    // At least one and not three, because the host may drop the peer at the first bad message and
    // never look at the others.
    EXPECT_GE(host.manager->counters().malformed, 1u);
    EXPECT_EQ(host.manager->counters().commandsRun, 0u);
    EXPECT_EQ(host.manager->connections().size(), 1u);
    join(honest, host);
    // The host's own connection plus the honest client, which joins normally after the other two
    // were turned away.
    EXPECT_EQ(host.manager->connections().size(), 2u);
}

}  // namespace
}  // namespace tp::net

namespace tp::net {
namespace {

using namespace testing;

// A replicated component destroyed while its object lives leaves a gap: the
// rest of the object still replicates, and nothing reaches the gone one.
TEST(Replication, AComponentDestroyedBeforeItsObjectLeavesAGap) {
    QuietLog quiet;
    // Gives one replicated object two Probes, the first on the root and the second on a child, so
    // that one can go while the other stays.
    auto pair = [](NetworkManager& m) {
        m.registerTemplate(3, "Pair", [](GameObject& root) {
            root.addComponent<Probe>();
            root.world().createObject("Part", &root)->addComponent<Probe>();
        });
    };
    Peer host(pair), client(pair);
    startHost(host);
    join(client, host);
    GameObject* obj;
    {
        // The object is made with the host's world in scope, and the scope closes before frames of
        // both worlds are pumped.
        WorldScope scope(*host.world);
        obj = host.manager->instantiate(3);
        ASSERT_TRUE(host.manager->spawn(obj));
    }
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { return client.manager->objects().size() == 1; }));
    Probe* part = obj->find("Part")->getComponent<Probe>();
    part->number = 5;  // queued, then its component goes
    // Runs before any frame, so the change to number is still unsent when its component
    // disappears. The part pointer must not be used from here on.
    host.world->destroyImmediate(obj->find("Part"));
    // The slot stays in the list as null and does not close up, so index 1 still stands for the
    // lost component.
    EXPECT_EQ(host.manager->find(obj->getComponent<NetworkIdentity>()->netId())->behaviours()[1], nullptr);
    Probe* root = obj->getComponent<Probe>();
    root->number = 9;
    root->sendToClients(Probe::kShout, 1);
    Probe* copy = client.probe(root->netId());
    // Waits for both a field and a call from the root, since each has to get past the gap.
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { return copy->number.get() == 9 && copy->shouts.size() == 1; }));
}

}  // namespace
}  // namespace tp::net
