#include "engine/platform/lobby_net_bridge.h"

#include <string>

#include "engine/core/world.h"
#include "engine/lobby/lobby_module.h"
#include "engine/net/net_console.h"
#include "engine/net/net_manager.h"
#include "engine/net/net_world_hooks.h"

namespace tp {

void installLobbyNetBridge(World& world) {
    World* w = &world;
    net::setUserResolver(world, [w](uint64_t user, net::UserResolved answer) {
        LobbyClient& lobby = lobbyClient(*w);
        if (!lobby.initialised() && !lobby.init()) {
            answer(false, "", 0, "the lobby service is unreachable: " + lobby.lastError());
            return;
        }
        lobby.resolvePeer(user, [w, user, answer](std::optional<PeerAddress> at) {
            if (!at) {
                answer(false, "", 0, "the lobby knows no host address for user " + std::to_string(user) +
                                         " (only for members of a shared lobby)");
                return;
            }
            // The host checks who we are with the lobby, so we say it.
            LobbyClient& self = lobbyClient(*w);
            net::NetSettings& s = net::managerFor(*w).settings();
            s.userId = self.userId();
            s.ticket.assign(self.ticket().begin(), self.ticket().end());
            answer(true, at->ip, at->port, "");
        });
    });
    // Lobby mates find this host through the service, so it learns the port.
    net::setHostingListener(world, [w](uint16_t port) { lobbyClient(*w).setPeerPort(port); });
    net::setWorldVerifier(world, [w](const net::ConnectRequest& peer, net::VerifyAnswer answer) {
        LobbyContext& ctx = w->context<LobbyContext>();
        if (!ctx.client || !ctx.client->inAnyLobby()) {
            answer(true, "");  // hosting on a direct address: no lobby to vouch for anyone
            return;
        }
        if (peer.userId == 0) {
            answer(false, "this room is joined through its lobby: the peer named no lobby user");
            return;
        }
        ctx.client->verifyTicket(peer.userId, peer.ticket, std::move(answer));
    });
}

}  // namespace tp
