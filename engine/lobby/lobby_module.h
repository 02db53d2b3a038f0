#pragma once
// The lobby client of a world: made on first use with the settings in the
// preference store ("lobbyAddress", "lobbyPort"), its notifications run at
// the start of every frame, and the console's lobby commands drive it.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/lobby/lobby_client.h"

namespace tp {

class World;
class Console;

// What the console's commands remember between frames.
struct LobbyConsoleState {
    uint64_t current = 0;     // the lobby last entered
    std::string joinCode;     // a join by code waits for its list answer
    std::string createCode;   // a create waits to write its code
    int callbacks = 0;
};

struct LobbyContext {
    std::unique_ptr<LobbyClient> client;
    LobbyConsoleState console;
};

// Reads the address and port settings; a bad value is logged and the default kept.
LobbyClientSettings lobbySettingsFromPrefs();
LobbyClient& lobbyClient(World& world);
void installLobby(World& world, Console& console);
void registerLobbyCommands(World& world, Console& console);

}  // namespace tp
