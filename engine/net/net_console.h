#pragma once
// The network's console commands (docs/console.md): host, join, leave, peers,
// objects, netstats, netlink. They drive the world's NetworkManager, making a
// plain one when the scene has none.

#include <cstdint>
#include <functional>
#include <string>

namespace tp {
class Console;
class World;
}  // namespace tp

namespace tp::net {

class NetworkManager;

void installNet(World& world, Console& console);

// The world's manager: the running one, else the first in the scene, else a
// new plain one on an object "NetworkManager".
NetworkManager& managerFor(World& world);

// Joining by user id needs a service that knows where that user hosts (the
// lobby). It answers once, now or later, with an address and port or a reason.
using UserResolved = std::function<void(bool ok, const std::string& address, uint16_t port, const std::string& error)>;
using UserResolver = std::function<void(uint64_t userId, UserResolved answer)>;
void setUserResolver(World& world, UserResolver resolver);

// Starts a dedicated server (no local player) on `port` with the world's manager.
bool startDedicatedServer(World& world, uint16_t port, std::string& error);

}  // namespace tp::net
