// Lobby churn: clients sign in, host, search, join, leave and vanish in a
// seeded random order. Whatever the order, the service ends with no lobby
// and no connection, no lobby id is ever handed out twice and no live user
// shares an id. Two seconds by default; TETRAPOD_SOAK=full runs two minutes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>

#include "engine/core/log.h"
#include "tests/engine/lobby/lobby_harness.h"

using namespace tp;
using namespace tp::testing;

namespace {

double soakSeconds() {
    const char* v = std::getenv("TETRAPOD_SOAK");
    return v && std::string(v) == "full" ? 120 : 2;
}

struct Player {
    std::unique_ptr<LobbyClient> client;
    std::set<uint64_t> lobbies;
};

}  // namespace

TEST(LobbyChurnSoak, EverythingIsCleanedUpAndNoIdIsReused) {
    Log::setEnabled(false);
    std::set<uint64_t> lobbyIds;
    bool reused = false;
    {
        ServiceThread service;
        ASSERT_EQ(service.error(), "");
        std::mt19937 rng(1234);
        std::vector<Player> players(12);
        std::set<uint64_t> live;
        auto callbacks = [&](Player& p) {
            LobbyCallbacks cb;
            cb.created = [&, pp = &p](const LobbyCreated& n) {
                if (n.result != LobbyResult::Ok) return;
                reused |= !lobbyIds.insert(n.lobby).second;
                pp->client->setLobbyData(n.lobby, "Code", std::to_string(n.lobby % 1000000));
            };
            cb.entered = [pp = &p](const LobbyEnter& n) {
                if (n.response == LobbyEnterResponse::Success) pp->lobbies.insert(n.lobby);
            };
            cb.matchList = [pp = &p, &rng](const LobbyMatchList& n) {
                if (n.lobbiesMatching && rng() % 2) pp->client->joinLobby(pp->client->getLobbyByIndex(int(rng() % n.lobbiesMatching)));
            };
            return cb;
        };
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(soakSeconds());
        long rounds = 0;
        for (; rounds < 1'000'000 && std::chrono::steady_clock::now() < until; ++rounds) {
            Player& p = players[rng() % players.size()];
            if (!p.client) {
                p.client = std::make_unique<LobbyClient>(clientSettings(service.port()));
                ASSERT_TRUE(p.client->init()) << p.client->lastError();
                ASSERT_TRUE(live.insert(p.client->userId()).second) << "a live user id handed out twice";
                p.client->addCallbacks(callbacks(p));
                continue;
            }
            switch (rng() % 6) {
                case 0: p.client->createLobby(LobbyType::Public, int(1 + rng() % 4)); break;
                case 1: p.client->requestLobbyList(); break;
                case 2:
                    if (!p.lobbies.empty()) {
                        p.client->leaveLobby(*p.lobbies.begin());
                        p.lobbies.erase(p.lobbies.begin());
                    }
                    break;
                case 3:
                    // Gone without a word: the service must notice.
                    live.erase(p.client->userId());
                    p.client.reset();
                    p.lobbies.clear();
                    break;
                default: break;
            }
            for (auto& q : players)
                if (q.client) q.client->runCallbacks();
        }
        EXPECT_GT(rounds, 100);
        for (auto& p : players) p.client.reset();
        // The service notices every closed connection within a moment.
        LobbyService* svc = &service.stopped();
        for (int i = 0; i < 200 && svc->connectionCount(); ++i) svc->poll(10);
        EXPECT_EQ(svc->connectionCount(), 0u);
        EXPECT_EQ(svc->table().size(), 0u);
    }
    EXPECT_FALSE(reused);
    EXPECT_GT(lobbyIds.size(), 10u);
}
