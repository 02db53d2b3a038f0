#pragma once
// Peers in one process, each in its own world, talking over loopback: a host
// and clients built from the same registrations, pumped frame by frame.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_behaviour.h"
#include "engine/net/net_manager.h"

namespace tp::net::testing {

// A replicated component with one field of every kind, a command and a client call.
class Probe : public NetworkBehaviour {
public:
    SyncVar<int32_t> number{this};
    SyncVar<float> real{this};
    SyncVar<bool> flag{this};
    SyncText name{this, 32};
    SyncVar<NetColor> colour{this};
    SyncVar<Vec3> place{this};
    SyncVar<std::vector<std::string>> words{this};
    SyncVar<uint64_t> big{this};
    SyncRef other{this};

    // Command: the server records who asked.
    void CmdSay(std::string text) { heard.push_back(text); }
    // Client call: every client records it.
    void RpcShout(int32_t n) { shouts.push_back(n); }

    void onStartClient() override {
        ++clientStarts;
        otherResolvedAtStart = other.id() == 0 || other.get() != nullptr;
    }
    void onStartAuthority() override { ++authorityStarts; }
    void onStopAuthority() override { ++authorityStops; }
    void onStartLocalPlayer() override { ++localPlayerStarts; }
    void onFieldsChanged(uint64_t mask) override { masks.push_back(mask); }

    std::vector<std::string> heard;
    std::vector<int32_t> shouts;
    std::vector<uint64_t> masks;
    int clientStarts = 0, authorityStarts = 0, authorityStops = 0, localPlayerStarts = 0;
    bool otherResolvedAtStart = false;

    static inline const CallId kSay = NetCalls::command("Probe.CmdSay(string)", &Probe::CmdSay);
    static inline const CallId kShout = NetCalls::clientCall("Probe.RpcShout(int)", &Probe::RpcShout);
};

constexpr uint32_t kProbeTemplate = 1;
constexpr uint32_t kPlainTemplate = 2;  // a replicated object with no fields

struct Peer {
    std::unique_ptr<World> world = std::make_unique<World>();
    NetworkManager* manager = nullptr;

    explicit Peer(std::function<void(NetworkManager&)> extra = {}) {
        WorldScope scope(*world);
        manager = world->createObject("Net")->addComponent<NetworkManager>();
        manager->registerTemplate(kProbeTemplate, "Probe", [](GameObject& root) { root.addComponent<Probe>(); });
        manager->registerTemplate(kPlainTemplate, "Plain", [](GameObject&) {});
        if (extra) extra(*manager);
    }
    void frame() { world->runFrame(1.0f / 60.0f); }
    Probe* probe(NetId id) const {
        NetworkIdentity* ni = manager->find(id);
        return ni ? ni->gameObject().getComponent<Probe>() : nullptr;
    }
    // Host only: a new probe object, spawned with `owner`.
    Probe* spawnProbe(ConnectionId owner = kNoConnection) {
        WorldScope scope(*world);
        GameObject* g = manager->instantiate(kProbeTemplate);
        EXPECT_TRUE(manager->spawn(g, owner));
        return g->getComponent<Probe>();
    }
};

// Runs a frame of every peer until `done` holds or `seconds` pass.
inline bool pumpUntil(std::vector<Peer*> peers, const std::function<bool()>& done, double seconds = 5.0) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        for (Peer* p : peers) p->frame();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

inline void pumpFrames(std::vector<Peer*> peers, int frames) {
    for (int i = 0; i < frames; ++i) {
        for (Peer* p : peers) p->frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Starts `host` hosting on a free loopback port.
inline void startHost(Peer& host) {
    host.manager->settings().address = "127.0.0.1";
    host.manager->settings().port = 0;
    std::string error;
    ASSERT_TRUE(host.manager->startHost(error)) << error;
}

// Joins `client` to `host` and waits until it has the world.
inline void join(Peer& client, Peer& host, std::vector<Peer*> others = {}) {
    std::string error;
    ASSERT_TRUE(client.manager->startClient("127.0.0.1", host.manager->port(), error)) << error;
    others.push_back(&host);
    others.push_back(&client);
    ASSERT_TRUE(pumpUntil(others, [&] { return client.manager->clientReady(); }));
}

struct QuietLog {
    QuietLog() { Log::setPrintToStderr(false); }
    ~QuietLog() { Log::setPrintToStderr(true); }
};

}  // namespace tp::net::testing
