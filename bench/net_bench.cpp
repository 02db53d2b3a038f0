// Cost of the replicated-object layer on the host, over real loopback
// connections to nine in-process clients (a full room of ten):
// - a play tick: ten player objects each change three fields and send one
//   call to every client, then the tick's traffic is encoded and sent;
//   beside it, the baseline sends the same bytes through the bare transport;
// - idle objects: a tick with 1000 spawned objects that change nothing,
//   beside the same tick with none;
// - allocations per tick (operator new, counted here; ENet's own packet
//   buffers come from malloc and are not in the count).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_behaviour.h"
#include "engine/net/net_manager.h"

namespace {

std::atomic<uint64_t> gAllocations{0};

}  // namespace

// The counting allocator hands out malloc's memory and frees it with free;
// GCC cannot see that the replaced new and delete pair up and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace tp;
using namespace tp::net;

// Shaped like the game's player object: numbers, a clock, flags, a name, a reference.
class BenchPlayer : public NetworkBehaviour {
public:
    SyncVar<int32_t> playerId{this};
    SyncVar<int32_t> positionId{this};
    SyncVar<float> time{this};
    SyncVar<bool> started{this};
    SyncVar<bool> finished{this};
    SyncVar<int32_t> winteam{this};
    SyncText name{this, 64, "player"};
    SyncRef chair{this};
    void RpcRank(int32_t place) { benchmark::DoNotOptimize(place); }
    static inline const CallId kRank = NetCalls::clientCall("BenchPlayer.RpcRank(int)", &BenchPlayer::RpcRank);
};

struct Room {
    struct Peer {
        std::unique_ptr<World> world = std::make_unique<World>();
        NetworkManager* manager = nullptr;
        Peer() {
            WorldScope s(*world);
            manager = world->createObject("Net")->addComponent<NetworkManager>();
            manager->registerTemplate(1, "Player", [](GameObject& g) { g.addComponent<BenchPlayer>(); });
            manager->registerTemplate(2, "Idle", [](GameObject& g) { g.addComponent<BenchPlayer>(); });
        }
    };
    Peer host;
    std::vector<std::unique_ptr<Peer>> clients;
    std::vector<BenchPlayer*> players;

    explicit Room(int clientCount, int idle) {
        Log::setPrintToStderr(false);
        host.manager->settings().address = "127.0.0.1";
        host.manager->settings().port = 0;
        host.manager->settings().maxConnections = 16;
        std::string error;
        if (!host.manager->startHost(error)) std::abort();
        for (int i = 0; i < clientCount; ++i) {
            clients.push_back(std::make_unique<Peer>());
            if (!clients.back()->manager->startClient("127.0.0.1", host.manager->port(), error)) std::abort();
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (host.manager->connections().size() < size_t(clientCount) + 1 &&
               std::chrono::steady_clock::now() < deadline)
            drain();
        WorldScope s(*host.world);
        for (ConnectionId c : host.manager->connections()) {
            GameObject* g = host.manager->instantiate(1);
            host.manager->addPlayerForConnection(c, g);
            players.push_back(g->getComponent<BenchPlayer>());
        }
        for (int i = 0; i < idle; ++i) host.manager->spawn(host.manager->instantiate(2));
        for (int i = 0; i < 50; ++i) drain();
    }
    void drain() {
        host.manager->poll();
        host.manager->flush();
        for (auto& c : clients) {
            c->manager->poll();
            c->manager->flush();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
};

void playTick(Room& room, int tick) {
    for (BenchPlayer* p : room.players) {
        p->time = float(tick) * 0.02f;
        p->positionId = tick % 10;
        p->started = (tick & 1) != 0;
        p->sendToClients(BenchPlayer::kRank, tick);
    }
    room.host.manager->flush();
}

void netPlayTick(benchmark::State& state) {
    Room room(9, 0);
    // Warm up: buffers reach their steady sizes.
    for (int i = 0; i < 64; ++i) {
        playTick(room, i);
        if (i % 16 == 15) room.drain();
    }
    uint64_t allocations = 0, ticks = 0;
    int tick = 0;
    for (auto _ : state) {
        uint64_t before = gAllocations.load();
        playTick(room, tick);
        allocations += gAllocations.load() - before;
        ++ticks;
        if (++tick % 16 == 0) {
            state.PauseTiming();
            room.drain();
            state.ResumeTiming();
        }
    }
    state.counters["allocs_per_tick"] = double(allocations) / double(ticks);
    state.counters["clients"] = 9;
}

// The floor under a play tick: the same number of bytes to each of the nine
// clients as one packet, straight through the transport.
void netBareTransportTick(benchmark::State& state) {
    Room room(9, 0);
    // The size a play tick's batch comes to (ten objects' fields and calls).
    Bytes batch(10 * 24, 0x5a);
    Transport* t = room.host.manager->transport();
    std::vector<ConnectionId> remote = t->connections();
    int tick = 0;
    for (auto _ : state) {
        for (ConnectionId c : remote) t->send(c, batch);
        t->flushOutgoing();
        if (++tick % 16 == 0) {
            state.PauseTiming();
            room.drain();
            state.ResumeTiming();
        }
    }
    state.counters["clients"] = double(remote.size());
}

// A tick of the host's manager (receive, then encode and send) with `range(0)` idle objects spawned.
void netIdleObjectsTick(benchmark::State& state) {
    Room room(9, int(state.range(0)));
    uint64_t allocations = 0, ticks = 0;
    int tick = 0;
    for (auto _ : state) {
        uint64_t before = gAllocations.load();
        room.host.manager->poll();
        room.host.manager->flush();
        allocations += gAllocations.load() - before;
        ++ticks;
        if (++tick % 64 == 0) {
            state.PauseTiming();
            room.drain();
            state.ResumeTiming();
        }
    }
    state.counters["objects"] = double(room.host.manager->objects().size());
    state.counters["allocs_per_tick"] = double(allocations) / double(ticks);
}

}  // namespace

BENCHMARK(netPlayTick)->Name("BM_NetHostPlayTick/9")->Unit(benchmark::kMicrosecond);
BENCHMARK(netBareTransportTick)->Name("BM_NetBareTransportTick/9")->Unit(benchmark::kMicrosecond);
BENCHMARK(netIdleObjectsTick)->Name("BM_NetIdleObjectsTick")->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);
