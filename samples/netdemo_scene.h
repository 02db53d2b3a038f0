#pragma once
// "NetDemo": players push boxes and balls about a floor, over the network.
// The scene builds the floor, the boxes and the balls the same way on every
// peer; the host simulates them and streams their poses as physics
// snapshots, clients show them interpolated. Each player is a replicated
// pusher (a kinematic ball) its owner steers with the arrow keys (or the
// console's `call`), through a command the host runs. Start it with the
// console's `host` and `join`, or `tetrapod --host --scene NetDemo`.

#include "engine/core/reflection.h"
#include "engine/net/net_behaviour.h"
#include "engine/net/net_manager.h"

namespace tp {

class World;

class NetDemoPusher : public net::NetworkBehaviour {
public:
    static constexpr float kSpeed = 3.0f;   // metres per second
    static constexpr float kHalfFloor = 9.0f;

    net::SyncVar<Vec3> place{this};
    net::SyncVar<net::NetColor> colour{this};

    // Owner: the direction to move in (x, z; each -1 to 1). Sent to the host
    // when it changes; the host moves the pusher.
    void drive(float x, float z);
    // Command, on the host.
    void CmdDrive(Vec3 direction);

    void update() override;
    void fixedUpdate() override;
    void onStartServer() override;
    void onStartClient() override;
    static void reflect(TypeBuilder<NetDemoPusher>& t);

    static inline const net::CallId kDrive = net::NetCalls::command("NetDemoPusher.CmdDrive(Vec3)", &NetDemoPusher::CmdDrive);

private:
    Vec3 wanted_;    // owner's last direction sent
    Vec3 keys_;      // owner's arrow keys last frame
    Vec3 heading_;   // host: the direction it moves in
};

// The scene's manager: the pusher template and a pusher per player. The
// boxes' and balls' snapshots go through a SnapshotReplication beside it.
class NetDemoManager : public net::NetworkManager {
public:
    static constexpr uint32_t kPusherTemplate = 1;

    NetDemoManager();
    void onServerAddPlayer(net::ConnectionId c) override;
    static void reflect(TypeBuilder<NetDemoManager>& t);

private:
    int players_ = 0;
};

void registerNetDemoScene(World& world);

}  // namespace tp
