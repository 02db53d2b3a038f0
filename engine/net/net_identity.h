#pragma once
// The network side of a replicated object, on its root: network id, the
// template it was made from, the owning connection and whether it is that
// connection's player object. Made by the manager; the game reads it.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/net/protocol.h"

namespace tp::net {

class NetworkBehaviour;
class NetworkManager;

class NetworkIdentity final : public Component {
public:
    NetId netId() const { return netId_; }
    uint32_t templateId() const { return templateId_; }
    ConnectionId owner() const { return owner_; }
    bool isPlayer() const { return player_; }
    bool isServer() const { return server_; }
    bool isClient() const { return client_; }
    bool hasAuthority() const;
    bool isLocalPlayer() const { return player_ && hasAuthority(); }
    bool spawned() const { return netId_ != 0; }
    NetworkManager* manager() const;
    // In order; an entry is null once its component was destroyed.
    const std::vector<NetworkBehaviour*>& behaviours() const { return behaviours_; }

    void onDestroy() override;

private:
    friend class NetworkManager;
    friend class NetworkBehaviour;
    void collectBehaviours();
    void markDirty();

    NetId netId_ = 0;
    uint32_t templateId_ = 0;
    ConnectionId owner_ = kNoConnection;
    bool player_ = false;
    bool server_ = false;
    bool client_ = false;
    bool dirtyQueued_ = false;
    bool clientStarted_ = false;
    bool authorityNotified_ = false;
    bool localPlayerNotified_ = false;
    ConnectionId localConnection_ = kNoConnection;  // this peer's own connection
    Ref<NetworkManager> manager_;
    std::vector<NetworkBehaviour*> behaviours_;
};

}  // namespace tp::net
