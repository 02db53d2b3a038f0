// Multiplayer through the lobby, end to end on loopback: a lobby service in
// this process, a host that creates a lobby and hosts, a lobby mate who
// joins the host by its user id, and a stranger who dials the host's port
// directly with no ticket the lobby would confirm.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/console/console.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"
#include "engine/lobby/lobby_module.h"
#include "engine/net/net_console.h"
#include "engine/net/net_manager.h"
#include "engine/platform/lobby_net_bridge.h"
#include "tests/engine/lobby/lobby_harness.h"

using namespace tp;

namespace {

// One peer of the session: a world with the lobby, the net layer and the bridge between them, all
// driven through its console. The world is declared before the console that takes it, so it is
// built first and destroyed last. The frame runner captures this, so a Player has to stay at one
// address.
struct Player {
    World world;
    Console console{world};
    Player() {
        installLobby(world, console);
        net::installNet(world, console);
        installLobbyNetBridge(world);
        // Steps this player's world alone; a command that runs frames through it does not advance
        // the other players.
        console.setFrameRunner([this] { world.runFrame(1.0f / 60.0f); });
    }
    net::NetworkManager& net() { return net::managerFor(world); }
    LobbyClient& lobby() { return lobbyClient(world); }
};

// Runs every player's frames until `done` holds or 10 s pass.
bool runUntil(const std::vector<Player*>& players, const std::function<bool()>& done, double seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        // Everyone gets a frame before the check, so both ends of an exchange move on. The
        // condition is tested only after a round of frames, never before the first.
        for (Player* p : players) p->world.runFrame(1.0f / 60.0f);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// GoogleTest builds a new fixture for each test, so each gets its own service and no lobby carries
// over from the last.
struct LobbyNetBridge : ::testing::Test {
    tp::testing::ServiceThread service;
    void SetUp() override {
        ASSERT_EQ(service.error(), "");
        // Prefs are shared by the whole process, so these must be set before a test body creates
        // its players.
        Prefs::setString("lobbyAddress", "127.0.0.1");
        Prefs::setInt("lobbyPort", service.port());
    }
    void TearDown() override {
        Prefs::deleteKey("lobbyAddress");
        Prefs::deleteKey("lobbyPort");
    }
};

}  // namespace

TEST_F(LobbyNetBridge, ALobbyMateJoinsByUserIdAndAStrangerWithoutATicketIsRefused) {
    Player host, mate, stranger;
    ASSERT_TRUE(host.console.execute("lobby create public 4 BRIDGE"));
    ASSERT_TRUE(host.console.execute("lobby wait"));
    ASSERT_TRUE(host.console.execute("host 0"));
    // Hosting on port 0 leaves the choice of port open, so the real one is read back for the
    // stranger to dial.
    const uint16_t port = host.net().port();
    ASSERT_NE(port, 0);

    ASSERT_TRUE(mate.console.execute("lobby join BRIDGE"));
    ASSERT_TRUE(runUntil({&host, &mate}, [&] { return mate.lobby().inAnyLobby(); }));
    ASSERT_TRUE(mate.console.execute("join " + std::to_string(host.lobby().userId())));
    // The join command returns before the connection is up; host and mate both need frames to
    // finish it.
    ASSERT_TRUE(runUntil({&host, &mate}, [&] { return mate.net().clientReady(); }))
        << "the lobby told the mate where the host is, and confirmed the mate's ticket";
    EXPECT_EQ(mate.net().settings().userId, mate.lobby().userId());
    // With one remote peer the count is two: the host's own connection comes first, the mate's is
    // at index 1.
    ASSERT_EQ(host.net().connections().size(), 2u);
    EXPECT_EQ(host.net().userIdOf(host.net().connections()[1]), mate.lobby().userId());

    // Dialled directly, with a user id the lobby never issued this ticket to.
    stranger.net().settings().userId = mate.lobby().userId();
    stranger.net().settings().ticket = {1, 2, 3, 4};
    ASSERT_TRUE(stranger.console.execute("join 127.0.0.1:" + std::to_string(port)));
    ASSERT_TRUE(runUntil({&host, &mate, &stranger},
                         [&] { return stranger.net().mode() == net::NetworkManager::Mode::Offline; }))
        << "the host refuses a ticket the lobby does not confirm";
    EXPECT_FALSE(stranger.net().clientReady());
    // The refusal leaves no entry behind and does not cost the mate its place, though both gave
    // the same id.
    EXPECT_EQ(host.net().connections().size(), 2u);
}

TEST_F(LobbyNetBridge, AHostInNoLobbyLetsADirectPeerIn) {
    Player host, peer;
    ASSERT_TRUE(host.console.execute("host 0"));
    ASSERT_TRUE(peer.console.execute("join 127.0.0.1:" + std::to_string(host.net().port())));
    ASSERT_TRUE(runUntil({&host, &peer}, [&] { return peer.net().clientReady(); }));
}

TEST_F(LobbyNetBridge, JoiningAUserWhoSharesNoLobbyFailsWithAReason) {
    Player host, other;
    ASSERT_TRUE(host.console.execute("lobby create public 4 ALONE1"));
    ASSERT_TRUE(host.console.execute("lobby wait"));
    ASSERT_TRUE(host.console.execute("host 0"));
    // This player runs no lobby command, so its client is started directly.
    ASSERT_TRUE(other.lobby().init());
    ASSERT_TRUE(other.console.execute("join " + std::to_string(host.lobby().userId())));
    // The condition never holds, so this just gives a late answer half a second to arrive; the
    // result is false by design.
    runUntil({&host, &other}, [] { return false; }, 0.5);
    EXPECT_EQ(other.net().mode(), net::NetworkManager::Mode::Offline) << "not a lobby mate: no address given";
}
