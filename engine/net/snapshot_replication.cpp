/*
 * Ties the snapshot host or client to the manager's state. Each update() compares the manager's
 * mode and its spawn and destroy counts with those last seen; a difference makes relist() rebuild
 * the body set and the one side that applies. On a server, update() then matches the client list
 * and sends, while packets come in through onPacket(); on a client, lateUpdate() shows the
 * received poses.
 */
#include "engine/net/snapshot_replication.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/net/net_identity.h"
#include "engine/physics/physics_world.h"

namespace tp {

namespace {

std::vector<RigidBody*> spawnedBodies(net::NetworkManager& manager) {
    std::vector<RigidBody*> out;
    for (net::NetworkIdentity* id : manager.objects())
        for (RigidBody* b : id->gameObject().getComponentsInChildren<RigidBody>(true)) out.push_back(b);
    return out;
}

// Streams rebuilt for new bodies start this far on, so nothing in flight for
// the old one matches (see SnapshotSender).
constexpr uint16_t kStreamGap = 4096;

}  // namespace

void SnapshotReplication::relist(net::NetworkManager& manager) {
    // The host and client are built on *set_, so they go before it.
    host_.reset();
    client_.reset();
    set_.reset();
    if (mode_ == net::NetworkManager::Mode::Offline) return;
    // Joints must be built for their anchors to be known.
    if (PhysicsWorld* physics = PhysicsWorld::of(gameObject().world())) physics->sync();
    set_ = std::make_unique<SnapshotBodySet>(bodies ? bodies(manager) : spawnedBodies(manager), settings.arenaMin,
                                             settings.arenaMax);
    // Only a relist that goes on to build a stream uses up a gap: the starts run 0, 4096, 8192 and
    // so on, and wrap to 0 after sixteen.
    const uint16_t first = nextFirstSequence_;
    nextFirstSequence_ = uint16_t(nextFirstSequence_ + kStreamGap);
    // The manager's snapshot channel reaches only accepted peers (on a
    // client, the host that welcomed it).
    net::NetworkManager* m = &manager;
    if (manager.isServer()) {
        host_ = std::make_unique<SnapshotHost>(*set_, settings, [m](uint32_t c, const uint8_t* d, size_t n) {
            m->sendUnsequenced(c, net::ByteView(d, n));
        }, first);
    } else {
        client_ = std::make_unique<SnapshotClient>(*set_, settings.sendRate, [m](const uint8_t* d, size_t n) {
            m->sendUnsequenced(net::kNoConnection, net::ByteView(d, n));
        });
    }
}

void SnapshotReplication::syncClients(net::NetworkManager& manager) {
    const std::vector<net::ConnectionId> now = manager.connections();
    for (net::ConnectionId c : now)
        if (c != net::kLocalConnection) host_->addClient(c);  // no-op for one it has
    // Clients gone since: their senders go too.
    for (net::ConnectionId c : known_)
        if (std::find(now.begin(), now.end(), c) == now.end()) host_->removeClient(c);
    known_ = now;
}

void SnapshotReplication::onPacket(net::ConnectionId from, net::ByteView bytes) {
    if (host_) host_->receiveAck(from, bytes.data(), bytes.size());
    else if (client_) client_->receive(bytes.data(), bytes.size(), Time::unscaledTime());
}

void SnapshotReplication::update() {
    auto* manager = gameObject().getComponent<net::NetworkManager>();
    if (manager && !listening_) {
        // The handler captures this component, so onDestroy() has to take it back.
        manager->setUnsequencedHandler([this](net::ConnectionId c, net::ByteView b) { onPacket(c, b); });
        listening_ = true;
    }
    const net::NetworkManager::Mode mode = manager ? manager->mode() : net::NetworkManager::Mode::Offline;
    const bool ready = mode != net::NetworkManager::Mode::Client || manager->clientReady();
    const net::NetCounters& counters = manager ? manager->counters() : net::NetCounters{};
    if (mode != mode_ || !ready || counters.spawns != spawns_ || counters.destroys != destroys_) {
        mode_ = ready ? mode : net::NetworkManager::Mode::Offline;
        // A client that is not ready is treated as offline. The all-ones count matches no real
        // one, so the bodies are listed afresh once it is ready.
        spawns_ = ready ? counters.spawns : ~uint64_t(0);
        destroys_ = counters.destroys;
        // A rebuilt host starts without clients; syncClients() adds them all again and has none of
        // the old ones to remove.
        known_.clear();
        relist(*manager);
    }
    if (host_) {
        syncClients(*manager);
        host_->update(Time::unscaledDeltaTime());
        manager->noteSnapshotSize(host_->lastSnapshotBytes());
    }
}

void SnapshotReplication::lateUpdate() {
    // Reads the same unscaled clock that onPacket() stamps arrivals with; the two must stay on one
    // clock for interpolation to line up.
    if (client_) client_->show(Time::unscaledTime());
}

void SnapshotReplication::onDestroy() {
    if (auto* manager = gameObject().getComponent<net::NetworkManager>(); manager && listening_)
        manager->setUnsequencedHandler({});
    host_.reset();
    client_.reset();
    set_.reset();
}

}  // namespace tp
