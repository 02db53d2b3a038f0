#pragma once
// One client connection of the lobby service: its socket, its session and
// its limits. Shared by the service's transport and its request handling.

#include <cstdint>
#include <vector>

#include "engine/lobby/lobby_service.h"

namespace tp {

struct LobbyService::Connection {
    SocketFd fd;
    uint32_t address = 0;
    uint64_t user = 0;  // 0 until Hello
    std::vector<uint8_t> ticket;
    uint16_t peerPort = 0;
    std::vector<uint8_t> in, out;
    size_t discard = 0;  // bytes of an oversized frame still to skip
    double tokens = 0, lastRefill = 0, lastRateError = -1e9;
    int badFrames = 0;
    bool closing = false;  // flush what is queued, then close
    bool dead = false;
    bool watchingOut = false;
};

}  // namespace tp
