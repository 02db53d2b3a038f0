#pragma once
// What a world's managers share with the services around them (the runtime
// wires the lobby in here): the check for connecting peers of a manager that
// sets no verifier of its own, and who is told the port a manager hosts on.

#include <cstdint>
#include <functional>

#include "engine/net/net_manager.h"

namespace tp {
class World;
}

namespace tp::net {

// None set: every peer is let in (a direct address on the local network).
void setWorldVerifier(World& world, Verifier verifier);
const Verifier& worldVerifier(World& world);

using HostingListener = std::function<void(uint16_t port)>;
void setHostingListener(World& world, HostingListener listener);
// Called by a manager once it listens (server or host).
void notifyHosting(World& world, uint16_t port);

}  // namespace tp::net
