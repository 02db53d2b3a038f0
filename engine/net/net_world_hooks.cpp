/*
 * Keeps the verifier and the hosting listener in one WorldHooks object reached through the world's
 * context, where the setters and readers meet.
 */
#include "engine/net/net_world_hooks.h"

#include "engine/core/world.h"

namespace tp::net {

namespace {
struct WorldHooks {
    Verifier verifier;
    HostingListener hosting;
};
}  // namespace

void setWorldVerifier(World& world, Verifier verifier) { world.context<WorldHooks>().verifier = std::move(verifier); }

const Verifier& worldVerifier(World& world) { return world.context<WorldHooks>().verifier; }

void setHostingListener(World& world, HostingListener listener) {
    world.context<WorldHooks>().hosting = std::move(listener);
}

void notifyHosting(World& world, uint16_t port) {
    // An unset std::function tests false, so with no listener the port is dropped.
    if (const HostingListener& l = world.context<WorldHooks>().hosting) l(port);
}

}  // namespace tp::net
