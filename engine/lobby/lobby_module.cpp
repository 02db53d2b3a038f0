/*
 * Ties one lobby client to each world: the first caller that asks creates it from the stored
 * preferences, and from then on a system runs its callbacks at every frame start, while a world
 * that never asks has nothing to run.
 */
#include "engine/lobby/lobby_module.h"

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"
#include "engine/lobby/lobby_socket.h"

namespace tp {

namespace {
class LobbySystem final : public System {
public:
    void frameStart(World& world) override {
        auto& ctx = world.context<LobbyContext>();
        if (ctx.client) ctx.client->runCallbacks();
    }
};
}  // namespace

LobbyClientSettings lobbySettingsFromPrefs() {
    LobbyClientSettings s;
    if (Prefs::hasKey("lobbyAddress")) {
        std::string a = Prefs::getString("lobbyAddress");
        if (parseIPv4(a))
            s.address = a;
        else
            Log::warning("lobbyAddress '" + a + "' is not a dotted IPv4 address; using " + s.address);
    }
    if (Prefs::hasKey("lobbyPort")) {
        int p = Prefs::getInt("lobbyPort");
        // Tested as an int before narrowing, since 70000 cast to uint16_t would silently become
        // 4464.
        if (p >= 1 && p <= 65535)
            s.port = uint16_t(p);
        else
            Log::warning("lobbyPort " + std::to_string(p) + " is not a port from 1 to 65535; using " +
                         std::to_string(s.port));
    }
    return s;
}

LobbyClient& lobbyClient(World& world) {
    auto& ctx = world.context<LobbyContext>();
    // Preferences are read only at this moment, so changing them later does not reach an existing
    // client.
    if (!ctx.client) ctx.client = std::make_unique<LobbyClient>(lobbySettingsFromPrefs());
    return *ctx.client;
}

void installLobby(World& world, Console& console) {
    world.addSystem(std::make_unique<LobbySystem>());
    registerLobbyCommands(world, console);
}

}  // namespace tp
