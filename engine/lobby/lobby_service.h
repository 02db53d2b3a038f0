#pragma once
// The lobby service: keeps users, lobbies and invitations for the clients
// connected to it over TCP, issues each user a ticket it later confirms for
// that user only, and tells members of a lobby each other's peer address.
// Single-threaded: poll() runs one round of accepting, reading, answering
// and writing, so a test can drive it beside its clients on one thread and
// the daemon (tetrapod-lobby) calls it in a loop.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/lobby/lobby_protocol.h"
#include "engine/lobby/lobby_socket.h"
#include "engine/lobby/lobby_table.h"

namespace tp {

struct LobbyServiceSettings {
    std::string address = "127.0.0.1";
    uint16_t port = 27015;  // 0 picks a free one (see LobbyService::port())
    size_t maxConnections = 512;
    size_t maxConnectionsPerAddress = 64;
    double requestsPerSecond = 200;  // per connection, with a burst of twice that
    size_t maxPendingOutputBytes = 4 << 20;  // a client that stops reading is dropped
    double idleExitSeconds = 0;              // > 0: wantsExit() after this long without clients
    LobbyTableLimits table;
};

// The address to give `requester` for a peer the service sees at `peer`;
// `serviceForRequester` is the service's own address on the requester's
// connection.
uint32_t addressAsSeenBy(uint32_t peer, uint32_t requester, uint32_t serviceForRequester);

class LobbyService {
public:
    explicit LobbyService(LobbyServiceSettings settings = {});
    ~LobbyService();
    LobbyService(const LobbyService&) = delete;
    LobbyService& operator=(const LobbyService&) = delete;

    // Binds and listens; "" on success, else why not (the address is in use, ...).
    std::string start();
    uint16_t port() const { return port_; }
    // One round: waits up to timeoutMs for activity, then handles all of it.
    void poll(int timeoutMs);
    bool wantsExit() const;

    size_t connectionCount() const { return conns_.size(); }
    const LobbyTable& table() const { return table_; }

private:
    struct Connection;
    void accept();
    bool readFrom(Connection& c);
    void handleFrame(Connection& c, std::span<const uint8_t> body, size_t frameBytes);
    void handleRequest(Connection& c, const LobbyMessage& m);
    void hello(Connection& c, const LobbyMessage& m, size_t frameBytes);
    void send(Connection& c, const LobbyMessage& m);
    void sendError(Connection& c, uint32_t request, LobbyErrorCode code, const std::string& text,
                   size_t replyBudget = SIZE_MAX);
    void notifyMembers(uint64_t lobby, uint64_t member, uint64_t except = 0);
    LobbyInfo infoOf(uint64_t lobby) const;
    bool writeTo(Connection& c);
    void drop(Connection& c, const std::string& why);
    Connection* online(uint64_t user);
    uint64_t newUserId();

    LobbyServiceSettings settings_;
    LobbyTable table_;
    SocketFd listen_;
    SocketFd epoll_;
    uint16_t port_ = 0;
    std::vector<std::unique_ptr<Connection>> conns_;
    std::map<uint64_t, Connection*> users_;
    uint32_t nextAccount_ = 1;
    double idleSince_ = 0;
};

}  // namespace tp
