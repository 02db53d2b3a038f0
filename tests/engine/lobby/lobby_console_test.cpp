// The console's lobby commands and the lobby events, in a world whose client
// reaches a service in this process.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/console/console.h"
#include "engine/core/event_stream.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"
#include "engine/lobby/lobby_module.h"
#include "tests/engine/lobby/lobby_harness.h"

using namespace tp;
using namespace tp::testing;

namespace {

// Runs lobby commands through a real console and judges them by three things: whether `execute`
// accepted the line, the reply text, and the events that follow. Each test has its own service
// thread and a world and console joined by `installLobby`; a sink parses every event line into
// `events`, which the tests search by index. A test notes `events.size()` before a command and
// searches from there, so older events cannot match. The console's client advances through console
// commands such as `frames`, while a plain LobbyClient beside it must be pumped separately.
struct LobbyConsoleTest : ::testing::Test {
    ServiceThread service;
    World world;
    Console console{world};
    std::vector<nlohmann::json> events;
    int sink = 0;
    void SetUp() override {
        ASSERT_EQ(service.error(), "");
        Prefs::setString("lobbyAddress", "127.0.0.1");
        Prefs::setInt("lobbyPort", service.port());
        installLobby(world, console);
        // The `frames 1` in frameUntil steps the world through this runner, a sixtieth of a second
        // at a time.
        console.setFrameRunner([this] { world.runFrame(1.0f / 60.0f); });
        sink = EventStream::addSink([this](const std::string& l) { events.push_back(nlohmann::json::parse(l)); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it must be gone before `events` is destroyed, or a
        // later event would be written into a dead object.
        EventStream::removeSink(sink);
        // Preferences are shared beyond this fixture; a port left here would point later code at a
        // service that has ended.
        Prefs::deleteKey("lobbyAddress");
        Prefs::deleteKey("lobbyPort");
    }
    // Runs frames until an event of `type` (after index `from`) arrives; its index or -1.
    int frameUntil(const std::string& type, size_t from = 0, const std::vector<LobbyClient*>& others = {}) {
        // At most 1000 rounds with a 2 ms sleep each, so the wait gives up after some two seconds
        // plus the time the frames take.
        for (int i = 0; i < 1000; ++i) {
            // Looks before running a frame, so an event that is already there is found without
            // advancing the world, and the earliest match wins.
            for (size_t k = from; k < events.size(); ++k)
                if (events[k]["event"] == type) return int(k);
            console.execute("frames 1");
            for (auto* c : others) c->runCallbacks();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
    }
    std::string lastReply() {
        // Searches from the newest event back, because every earlier command may have left a reply
        // too.
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if ((*it)["event"] == "reply") return (*it)["text"];
        return "";
    }
};

}  // namespace

TEST_F(LobbyConsoleTest, CreateJoinByCodeInviteLeaveAsEvents) {
    LobbyClient other(clientSettings(service.port()));
    ASSERT_TRUE(other.init());
    uint64_t otherLobby = 0;
    LobbyCallbacks cb;
    cb.created = [&](const LobbyCreated& n) {
        otherLobby = n.lobby;
        other.setLobbyData(n.lobby, "Code", "ROOM01");
    };
    other.addCallbacks(cb);
    other.createLobby(LobbyType::Public, 4);
    // The id comes with the created notification and membership with the enter that follows, so
    // both are awaited before the console joins.
    ASSERT_TRUE(pumpUntil({&other}, [&] { return otherLobby != 0 && other.isInLobby(otherLobby); }));

    size_t start = events.size();
    ASSERT_TRUE(console.execute("lobby join room01x"));  // the first six, upper case
    int enter = frameUntil("lobby_enter", start, {&other});
    ASSERT_GE(enter, 0);
    EXPECT_EQ(events[enter]["response"], "ok");
    EXPECT_EQ(events[enter]["lobby"], std::to_string(otherLobby));
    // Joining by code searches first, so this event is already recorded by the time the enter
    // arrived; the same start index finds it.
    int list = frameUntil("lobby_match_list", start);
    ASSERT_GE(list, 0);
    EXPECT_LT(list, enter);
    EXPECT_EQ(events[list]["lobbies"][0]["code"], "ROOM01");
    ASSERT_TRUE(console.execute("lobby status"));
    EXPECT_NE(lastReply().find("code ROOM01 members 2"), std::string::npos) << lastReply();

    // An invitation reaches the invited user as a join request.
    bool invited = false;
    LobbyClient third(clientSettings(service.port()));
    ASSERT_TRUE(third.init());
    LobbyCallbacks tc;
    tc.joinRequested = [&](const GameLobbyJoinRequested& n) { invited = n.lobby == otherLobby; };
    third.addCallbacks(tc);
    ASSERT_TRUE(console.execute("lobby invite " + std::to_string(third.userId())));
    ASSERT_TRUE(pumpUntil({&third}, [&] { return invited; }));

    ASSERT_TRUE(console.execute("lobby leave"));
    // The other client must hear of the departure, which shows that the leave reached the service
    // and not only the console's own state.
    ASSERT_TRUE(pumpUntil({&other}, [&] { return other.getNumLobbyMembers(otherLobby) == 1; }));
    EXPECT_FALSE(console.execute("lobby leave"));

    // Our own lobby, with the code we name: created, then entered, then its code is searchable.
    size_t mark = events.size();
    ASSERT_TRUE(console.execute("lobby create public 4 OWN001"));
    EXPECT_EQ(lastReply(), "code OWN001");
    int created = frameUntil("lobby_created", mark);
    int entered = frameUntil("lobby_enter", mark);
    ASSERT_GE(created, 0);
    EXPECT_LT(created, entered);
    // Waits until the lobby's data has changed, since a search for the code sent earlier could
    // find nothing.
    int update = frameUntil("lobby_data_update", mark);
    ASSERT_GE(update, 0);
    other.addRequestLobbyListStringFilter("Code", "OWN001");
    other.requestLobbyList();
    ASSERT_TRUE(pumpUntil({&other}, [&] { return other.getLobbyByIndex(0) != 0; }));
    EXPECT_EQ(std::to_string(other.getLobbyByIndex(0)), events[created]["lobby"]);

    // A code that matches nothing says so.
    mark = events.size();
    ASSERT_TRUE(console.execute("lobby join ZZZZZZ"));
    int err = frameUntil("lobby_error", mark);
    ASSERT_GE(err, 0);
    EXPECT_NE(events[err]["text"].get<std::string>().find("ZZZZZZ"), std::string::npos);
}

TEST_F(LobbyConsoleTest, BadArgumentsAreRefusedAndChangeNothing) {
    for (const char* line : {"lobby", "lobby fly", "lobby join", "lobby join AB-C", "lobby create huge",
                             "lobby create public 251", "lobby create public 4 ABC", "lobby invite 12",
                             "lobby invite 76561197960265729", "lobby leave", "lobby status now", "lobby wait 61",
                             "lobby wait soon"})
        EXPECT_FALSE(console.execute(line)) << line;
    EXPECT_EQ(world.context<LobbyContext>().console.current, 0u);
    // `stopped()` joins the service thread first, so the table is read without a race.
    EXPECT_EQ(service.stopped().table().size(), 0u);
}

TEST_F(LobbyConsoleTest, WaitLetsAScriptSeeItsAnswersWithoutRunningFrames) {
    ASSERT_TRUE(console.execute("lobby create public 4 WAIT01"));
    ASSERT_TRUE(console.execute("lobby wait"));
    ASSERT_TRUE(console.execute("lobby status"));
    EXPECT_NE(lastReply().find("code WAIT01 members 1"), std::string::npos) << lastReply();
    ASSERT_TRUE(console.execute("lobby leave"));
    // Marked before the join, so that only an error caused by this join counts.
    size_t mark = events.size();
    ASSERT_TRUE(console.execute("lobby join WAIT01"));  // gone with its last member
    ASSERT_TRUE(console.execute("lobby wait 2"));
    bool said = false;
    for (size_t k = mark; k < events.size(); ++k) said |= events[k]["event"] == "lobby_error";
    EXPECT_TRUE(said);
}
