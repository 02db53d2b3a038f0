#pragma once
// Multiplayer through the lobby service. Joining by user id asks the lobby
// where that user hosts and presents this player's lobby identity (user id
// and ticket) to the host. A host that is in a lobby lets a peer in only
// when the lobby service confirms the peer's ticket was issued to the user
// it names; a host in no lobby (a direct address on the local network) lets
// every peer in, as before. The port a manager hosts on is told to the lobby,
// which gives it to lobby mates who look this host up.

namespace tp {

class World;

void installLobbyNetBridge(World& world);

}  // namespace tp
