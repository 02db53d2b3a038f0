// The network's console commands between two worlds: host, join, peers,
// objects, netstats, leave, and their refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/console/console.h"
#include "engine/core/event_stream.h"
#include "engine/net/net_console.h"
#include "net_fixture.h"

namespace tp::net {
namespace {

using namespace testing;

// Drives the network's console commands as typed lines and checks the manager state and reply
// events that follow. Each ConsolePeer joins a fixture peer to a console bound to that peer's
// world, and run executes one line with that world in scope. The peer must stay declared before
// the console, whose initialiser reads peer.world. A join only begins inside run, so the tests
// pump frames of both peers until the client is ready.
struct ConsolePeer {
    Peer peer;
    Console console{*peer.world};
    ConsolePeer() { installNet(*peer.world, console); }
    bool run(const std::string& line) {
        WorldScope scope(*peer.world);
        return console.execute(line);
    }
};

TEST(NetConsole, HostJoinListAndLeave) {
    QuietLog quiet;
    std::vector<nlohmann::json> events;
    // One sink receives the events of both peers, so replies counts over the host's and the
    // client's consoles together, from the start of the test. The lambda writes into the local
    // events vector, so it has to be removed before that vector goes.
    int sink = EventStream::addSink([&](const std::string& l) { events.push_back(nlohmann::json::parse(l)); });
    auto replies = [&](const std::string& piece) {
        int n = 0;
        for (auto& e : events)
            if (e["event"] == "reply" && e["text"].get<std::string>().find(piece) != std::string::npos) ++n;
        return n;
    };
    ConsolePeer host, client;
    host.peer.manager->settings().address = "127.0.0.1";
    ASSERT_TRUE(host.run("host 0"));
    // Port 0 in the command asks for a free port, so the real one is read back here for the reply
    // check and the join line.
    uint16_t port = host.peer.manager->port();
    ASSERT_NE(port, 0);
    EXPECT_EQ(replies("hosting on port " + std::to_string(port)), 1);
    ASSERT_TRUE(client.run("join 127.0.0.1:" + std::to_string(port)));
    ASSERT_TRUE(pumpUntil({&host.peer, &client.peer}, [&] { return client.peer.manager->clientReady(); }));
    host.peer.spawnProbe();
    ASSERT_TRUE(pumpUntil({&host.peer, &client.peer}, [&] { return client.peer.manager->objects().size() == 1; }));

    ASSERT_TRUE(host.run("peers"));
    EXPECT_EQ(replies("connection 0 user 0 local"), 1);
    // The piece ends at the colon because the client's own port differs from run to run.
    EXPECT_EQ(replies("connection 1 user 0 127.0.0.1:"), 1);
    ASSERT_TRUE(client.run("objects"));
    EXPECT_EQ(replies("template 1 owner none"), 1);
    ASSERT_TRUE(host.run("netstats"));
    EXPECT_EQ(replies("host peers 1"), 1);
    bool spawnEvent = false;
    for (auto& e : events) spawnEvent |= e["event"] == "net_spawn";
    EXPECT_TRUE(spawnEvent);
    ASSERT_TRUE(client.run("leave"));
    EXPECT_EQ(client.peer.manager->mode(), NetworkManager::Mode::Offline);
    EXPECT_FALSE(client.run("leave")) << "nothing to leave";
    EventStream::removeSink(sink);
}

TEST(NetConsole, BadArgumentsAreRefusedAndChangeNothing) {
    QuietLog quiet;
    ConsolePeer p;
    // The last two lines are well formed and are refused because the manager is offline. In
    // netlink the third number is the loss, so the 2 in the first netlink line lies outside 0 to
    // 1.
    const char* bad[] = {
        "host 70000", "host -1", "host 1 2", "join", "join 127.0.0.1:0", "join 127.0.0.1:99999", "join example.org",
        "join 76561198000000001",  // by user id: no lobby service here
        "netlink 0 0 2 0 0", "netlink 0 0 0 0", "netlink 20000 0 0 0 0", "netlink 0 0 0 0 0 x", "peers now",
        "objects", "netstats",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(p.run(line));
        EXPECT_EQ(p.peer.manager->mode(), NetworkManager::Mode::Offline);
    }
    EXPECT_TRUE(p.run("netlink 100 20 0.05 0 0 7"));
    EXPECT_FLOAT_EQ(p.peer.manager->settings().transport.conditions.loss, 0.05f);
}

TEST(NetConsole, JoinByUserIdGoesThroughTheResolver) {
    QuietLog quiet;
    ConsolePeer host, client;
    host.peer.manager->settings().address = "127.0.0.1";
    ASSERT_TRUE(host.run("host 0"));
    uint64_t asked = 0;
    // This resolver answers inside the call, so asked can be checked straight after run, before
    // any frame is pumped.
    setUserResolver(*client.peer.world, [&](uint64_t user, UserResolved answer) {
        asked = user;
        answer(true, "127.0.0.1", host.peer.manager->port(), "");
    });
    ASSERT_TRUE(client.run("join 76561198000000001"));
    EXPECT_EQ(asked, 76561198000000001ull);
    EXPECT_TRUE(pumpUntil({&host.peer, &client.peer}, [&] { return client.peer.manager->clientReady(); }));
}

}  // namespace
}  // namespace tp::net
