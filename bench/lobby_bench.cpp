// The lobby service on loopback: a room-code search among 1000 lobbies (the
// search a joiner makes, and the miss a host makes checking a fresh code),
// beside the same search on a service holding a single lobby, and the create
// and join round trips. The service runs on a thread of its own, the
// measuring client on the benchmark's thread; every figure is a whole round
// trip through the sockets.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "engine/core/log.h"
#include "tests/engine/lobby/lobby_harness.h"

using namespace tp;
using namespace tp::testing;

namespace {

constexpr int kOwners = 250;  // four lobbies each, the most a user may be in

std::string code(std::mt19937& rng) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string c;
    for (int i = 0; i < 6; ++i) c += alphabet[rng() % 36];
    return c;
}

// A service with `lobbies` rooms as hosts make them: a code, the host's id
// and a name each, members from 1 to 3 of 4.
struct Rooms {
    std::unique_ptr<ServiceThread> service;
    std::vector<std::unique_ptr<LobbyClient>> owners;
    std::vector<std::string> codes;
    std::vector<uint64_t> ids;

    explicit Rooms(int lobbies) {
        Log::setEnabled(false);
        LobbyServiceSettings s;
        s.maxConnectionsPerAddress = kOwners + 8;
        s.requestsPerSecond = 1e6;
        service = std::make_unique<ServiceThread>(s);
        std::mt19937 rng(7);
        int perOwner = 4;
        int needed = (lobbies + perOwner - 1) / perOwner;
        std::vector<LobbyClient*> all;
        for (int i = 0; i < needed; ++i) {
            owners.push_back(std::make_unique<LobbyClient>(clientSettings(service->port())));
            owners.back()->init();
            all.push_back(owners.back().get());
        }
        for (int i = 0; i < lobbies; ++i) {
            LobbyClient& o = *owners[size_t(i / perOwner)];
            std::string c = code(rng);
            codes.push_back(c);
            LobbyCallbacks cb;
            cb.created = [this, &o, c](const LobbyCreated& n) {
                o.setLobbyData(n.lobby, "HostAddress", std::to_string(o.userId()));
                o.setLobbyData(n.lobby, "name", "player " + c);
                o.setLobbyData(n.lobby, "Code", c);
                ids.push_back(n.lobby);
            };
            int id = o.addCallbacks(cb);
            o.createLobby(LobbyType::Public, 4);
            pumpUntil({&o}, [&] { return ids.size() == size_t(i + 1); });
            o.removeCallbacks(id);
        }
        // Guests in some rooms, so member counts vary as in play.
        for (int i = 0; i < lobbies / 2; ++i) {
            LobbyClient& guest = *owners[size_t((i * 7 + 3) % needed)];
            if (guest.isInLobby(ids[size_t(i)])) continue;
            guest.joinLobby(ids[size_t(i)]);
        }
        pumpFor(all, 0.2);
    }
};

// Asks one list with a Code filter and waits for its answer.
struct Searcher {
    LobbyClient client;
    uint32_t answers = 0, matched = 0;
    explicit Searcher(uint16_t port) : client(clientSettings(port)) {
        client.init();
        LobbyCallbacks cb;
        cb.matchList = [this](const LobbyMatchList& n) { ++answers, matched = n.lobbiesMatching; };
        client.addCallbacks(cb);
    }
    uint32_t search(const std::string& code) {
        uint32_t before = answers;
        client.addRequestLobbyListStringFilter("Code", code);
        client.requestLobbyList();
        while (answers == before && client.initialised()) client.runCallbacks();
        return matched;
    }
};

Rooms& rooms(int lobbies) {
    static std::map<int, std::unique_ptr<Rooms>> made;
    auto& r = made[lobbies];
    if (!r) r = std::make_unique<Rooms>(lobbies);
    return *r;
}

}  // namespace

// A joiner's search by a code that exists. Arg: lobbies on the service.
static void BM_CodeSearchHit(benchmark::State& state) {
    Rooms& r = rooms(int(state.range(0)));
    Searcher s(r.service->port());
    size_t i = 0;
    for (auto _ : state) {
        uint32_t n = s.search(r.codes[i++ % r.codes.size()]);
        if (n != 1) state.SkipWithError("the code did not find its lobby");
    }
    state.counters["lobbies"] = double(r.codes.size());
}
BENCHMARK(BM_CodeSearchHit)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A host's uniqueness check of a fresh code: no lobby matches, every one is compared.
static void BM_CodeSearchMiss(benchmark::State& state) {
    Rooms& r = rooms(int(state.range(0)));
    Searcher s(r.service->port());
    for (auto _ : state)
        if (s.search("ZZZZZ0") != 0) state.SkipWithError("a fresh code matched");
}
BENCHMARK(BM_CodeSearchMiss)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Create (created, then entered) and leave again, with 1000 other lobbies about.
static void BM_CreateRoundTrip(benchmark::State& state) {
    Rooms& r = rooms(int(state.range(0)));
    LobbyClient host(clientSettings(r.service->port()));
    host.init();
    uint64_t entered = 0;
    LobbyCallbacks cb;
    cb.entered = [&](const LobbyEnter& n) { entered = n.lobby; };
    host.addCallbacks(cb);
    for (auto _ : state) {
        entered = 0;
        host.createLobby(LobbyType::Public, 16);
        while (!entered && host.initialised()) host.runCallbacks();
        state.PauseTiming();
        host.leaveLobby(entered);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateRoundTrip)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Join a listed lobby and leave it.
static void BM_JoinRoundTrip(benchmark::State& state) {
    Rooms& r = rooms(int(state.range(0)));
    LobbyClient guest(clientSettings(r.service->port()));
    guest.init();
    bool entered = false;
    LobbyCallbacks cb;
    cb.entered = [&](const LobbyEnter& n) { entered = n.response == LobbyEnterResponse::Success; };
    guest.addCallbacks(cb);
    uint64_t target = r.ids.back();  // a room with its host alone
    for (auto _ : state) {
        entered = false;
        guest.joinLobby(target);
        while (!entered && guest.initialised()) guest.runCallbacks();
        state.PauseTiming();
        guest.leaveLobby(target);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JoinRoundTrip)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();
