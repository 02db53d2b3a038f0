#pragma once
// The lobby service's settings: defaults, then a JSON config file
// (--config), then the command line, which wins.

#include <optional>
#include <string>

#include "engine/lobby/lobby_service.h"

namespace tp {

struct ServiceOptions {
    LobbyServiceSettings settings;
    bool help = false;
};

// "" on success, else the one line that says what is wrong.
std::string parseServiceOptions(int argc, char** argv, ServiceOptions& out);
std::string readServiceConfig(const std::string& path, LobbyServiceSettings& out);
const char* serviceUsage();

}  // namespace tp
