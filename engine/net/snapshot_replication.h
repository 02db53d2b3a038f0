#pragma once
// Physics snapshots over the network manager's snapshot channel (unsequenced,
// accepted peers only), on the manager's object. On a server or host it sends every accepted remote client the
// poses of the spawned objects' rigid bodies at the send rate; on a client
// it acknowledges them and shows them, interpolated, on its copies of those
// bodies, which it keeps kinematic: a client never simulates the host's
// bodies. The host's own client needs nothing, it shares the host's world.
//
// Both sides list the bodies the same way (spawned objects in spawn order,
// each object's bodies in hierarchy order) and list them again whenever an
// object is spawned or destroyed; the layout hash in every snapshot keeps a
// side that has not caught up from misreading the other.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/net/net_manager.h"
#include "engine/net/snapshot_client.h"
#include "engine/net/snapshot_host.h"

namespace tp {

class SnapshotReplication : public Component {
public:
    // Set before the manager starts; changing them later takes effect when
    // the bodies are next listed.
    SnapshotSettings settings;
    // Which bodies are sent, in an order both sides agree on. The default
    // takes every rigid body of every spawned object.
    std::function<std::vector<RigidBody*>(net::NetworkManager&)> bodies;

    const SnapshotHost* host() const { return host_.get(); }
    const SnapshotClient* client() const { return client_.get(); }
    size_t bodyCount() const { return set_ ? set_->size() : 0; }

    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    void relist(net::NetworkManager& manager);
    void syncClients(net::NetworkManager& manager);
    void onPacket(net::ConnectionId from, net::ByteView bytes);

    bool listening_ = false;
    uint64_t spawns_ = ~uint64_t(0), destroys_ = 0;
    net::NetworkManager::Mode mode_ = net::NetworkManager::Mode::Offline;
    std::unique_ptr<SnapshotBodySet> set_;
    std::unique_ptr<SnapshotHost> host_;
    std::unique_ptr<SnapshotClient> client_;
    uint16_t nextFirstSequence_ = 0;
    std::vector<net::ConnectionId> known_;
};

}  // namespace tp
