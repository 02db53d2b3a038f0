#pragma once
// The network transport on ENet: channel 0 reliable and ordered (spawns,
// fields, calls, messages), channel 1 unsequenced for snapshots, which carry
// their own sequence and acknowledgement bits. Connections are numbered from
// 1 and never reused within one transport (0 is the host's own client, which
// never goes through here). Every callback runs inside service(), on the
// caller's thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/link_conditioner.h"
#include "engine/net/wire.h"

namespace tp::net {

using ConnectionId = uint32_t;
constexpr ConnectionId kLocalConnection = 0;  // the host's own client
constexpr ConnectionId kNoConnection = 0xffffffffu;

// The largest unsequenced payload: below ENet's fragment size at its default
// MTU (1392 less headers), so a snapshot is never fragmented.
constexpr size_t kMaxUnsequenced = 1200;
// The largest reliable packet either side sends or accepts.
constexpr size_t kMaxReliablePacket = 256 * 1024;

enum class DisconnectReason { Closed, TimedOut, Local };
const char* disconnectReasonName(DisconnectReason r);

struct TransportSettings {
    size_t maxConnections = 16;
    // A peer that acknowledges nothing for timeoutMaxMs is gone (resends are
    // capped, so ENet's earlier limit after many doublings rarely applies).
    uint32_t timeoutMinMs = 5000;
    uint32_t timeoutMaxMs = 15000;
    LinkConditions conditions;  // applied to what this side receives
};

struct ConnectionStats {
    ConnectionId id = 0;
    std::string address;     // "a.b.c.d:port"
    uint32_t roundTripMs = 0;
    float loss = 0;          // 0..1, ENet's estimate
    uint64_t bytesSent = 0;  // payload bytes through send/sendUnsequenced
    uint64_t bytesReceived = 0;
};

class Transport {
public:
    struct Callbacks {
        std::function<void(ConnectionId)> connected;
        std::function<void(ConnectionId, DisconnectReason)> disconnected;
        std::function<void(ConnectionId, ByteView)> reliable;
        std::function<void(ConnectionId, ByteView)> unsequenced;
    };

    explicit Transport(TransportSettings settings = {});
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    void setCallbacks(Callbacks c) { callbacks_ = std::move(c); }
    // The snapshot layer's hook for channel 1 (replaces the callback's one).
    void setUnsequencedHandler(std::function<void(ConnectionId, ByteView)> fn) {
        callbacks_.unsequenced = std::move(fn);
    }

    // Listens on a numeric IPv4 address ("0.0.0.0" for every interface) and
    // port (0 picks a free one; see port()).
    bool listen(const std::string& address, uint16_t port, std::string& error);
    // Starts connecting to a numeric IPv4 address; "connected" follows from service().
    // Returns the connection's id, or kNoConnection with the reason in `error`.
    ConnectionId connect(const std::string& address, uint16_t port, std::string& error);

    bool send(ConnectionId c, ByteView bytes);
    bool sendUnsequenced(ConnectionId c, ByteView bytes);
    // Ends a connection after what is queued has gone out; "disconnected"
    // (Local) follows at once.
    void disconnect(ConnectionId c);
    // Delivers due events and sends what is queued. waitMs > 0 blocks up to that long for the first event.
    void service(uint32_t waitMs = 0);
    // Sends what is queued now, without receiving.
    void flushOutgoing();
    // Disconnects every peer politely (waiting at most `graceMs`), then closes the socket.
    void close(uint32_t graceMs = 200);

    bool open() const { return host_ != nullptr; }
    uint16_t port() const;
    bool isConnected(ConnectionId c) const;
    std::vector<ConnectionId> connections() const;
    ConnectionStats stats(ConnectionId c) const;
    uint64_t totalBytesSent() const;      // on the wire, ENet headers included
    uint64_t totalBytesReceived() const;

    void setConditions(const LinkConditions& c);
    const LinkConditions& conditions() const { return settings_.conditions; }
    const TransportSettings& settings() const { return settings_; }

    struct Impl;

private:
    bool createHost(const std::string& address, uint16_t port, size_t peers, std::string& error);
    void configurePeer(void* peer);
    void pumpConditioner();
    void capRetransmitBackoff();

    TransportSettings settings_;
    Callbacks callbacks_;
    void* host_ = nullptr;  // ENetHost
    std::unique_ptr<Impl> impl_;
};

}  // namespace tp::net
