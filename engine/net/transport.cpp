/*
 * Carries reliable and unsequenced packets between numbered connections over one ENet host.
 * listen() or connect() opens the host; service() then drives everything, moving conditioned
 * datagrams along, polling ENet and turning its events into callbacks on the calling thread. The
 * connection id is stored in each ENet peer's data pointer, with zero meaning that nobody is to
 * hear of that peer any more. Callbacks may disconnect or close the transport while service() is
 * running, so the loops there check host_ again before they touch the host.
 */
#include "engine/net/transport.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <unordered_map>

#include "engine/core/log.h"

namespace tp::net {

namespace {

constexpr enet_uint8 kReliableChannel = 0;
constexpr enet_uint8 kUnsequencedChannel = 1;
constexpr enet_uint32 kCleanDisconnect = 1;  // disconnect data: the peer left on purpose

uint64_t nowMs() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so due times and the closing
    // deadline hold.
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool ensureEnet() {
    // Initialised once per process, on first use; a failure is remembered and not tried again.
    static const bool ok = enet_initialize() == 0;
    return ok;
}

std::string addressText(const ENetAddress& a) {
    char ip[64] = {};
    if (enet_address_get_host_ip(&a, ip, sizeof ip) != 0) return "?";
    return std::string(ip) + ":" + std::to_string(a.port);
}

}  // namespace

const char* disconnectReasonName(DisconnectReason r) {
    switch (r) {
        case DisconnectReason::Closed: return "closed";
        case DisconnectReason::TimedOut: return "timed out";
        case DisconnectReason::Local: return "local";
    }
    return "?";
}

// State kept out of the header, so that ENet's types stay in this file. The peers map holds
// connections still being made as well as finished ones; an entry leaves it when the link ends
// from either side.
struct Transport::Impl {
    struct Peer {
        ENetPeer* peer = nullptr;
        uint64_t sent = 0, received = 0;
    };
    std::map<ConnectionId, Peer> peers;
    ConnectionId nextId = 1;

    // The link conditioner holds what arrives and hands it back to ENet later:
    // ENet has no way to inject a datagram, so for each one due a one-byte
    // wake datagram goes from a private socket to our own, and the receive
    // hook puts the held datagram in its place.
    LinkConditioner conditioner;
    ENetSocket wake = ENET_SOCKET_NULL;
    ENetAddress wakeAddress{};
    ENetAddress ownAddress{};
    std::deque<LinkConditioner::Datagram> ready;
    // Owns the bytes that ENet reads after the hook has returned, so it must stay untouched until
    // the next injection.
    Bytes injected;
    bool conditioning = false;

    // ENet's hook is handed only the host, with no pointer of ours, so this map leads back to the
    // Impl. createHost() adds the entry and close() removes it.
    static std::unordered_map<ENetHost*, Impl*>& registry() {
        static std::unordered_map<ENetHost*, Impl*> r;
        return r;
    }

    // ENet calls this for each datagram before parsing it. Returning 0 lets ENet go on with what
    // the host's received fields now hold; returning 1 means the datagram has been dealt with.
    static int ENET_CALLBACK intercept(ENetHost* host, ENetEvent*) {
        auto it = registry().find(host);
        if (it == registry().end()) return 0;
        return it->second->onDatagram(host);
    }

    int onDatagram(ENetHost* host) {
        const ENetAddress& from = host->receivedAddress;
        if (wake != ENET_SOCKET_NULL && from.host == wakeAddress.host && from.port == wakeAddress.port) {
            // A wake with nothing waiting is swallowed, as its single byte is no ENet packet.
            if (ready.empty()) return 1;
            injected = std::move(ready.front().data);
            // The original sender's address has to be restored along with the data: ENet checks it
            // against the peer, and the wake socket's own address would match none.
            host->receivedAddress.host = ready.front().host;
            host->receivedAddress.port = ready.front().port;
            ready.pop_front();
            host->receivedData = injected.data();
            host->receivedDataLength = injected.size();
            return 0;
        }
        if (!conditioning) return 0;
        // The conditioner gets the datagram and ENet hears nothing of it for now; it comes back
        // through takeDue() and a wake.
        conditioner.submit(nowMs(), from.host, from.port, ByteView(host->receivedData, host->receivedDataLength));
        return 1;
    }

    bool openWake(ENetHost* host) {
        if (wake != ENET_SOCKET_NULL) return true;
        if (enet_socket_get_address(host->socket, &ownAddress) != 0) return false;
        // A socket bound to every interface reports the wildcard address, which is no destination
        // to send to; loopback reaches it.
        if (ownAddress.host == ENET_HOST_ANY) enet_address_set_host_ip(&ownAddress, "127.0.0.1");
        wake = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        if (wake == ENET_SOCKET_NULL) return false;
        ENetAddress local{};
        enet_address_set_host_ip(&local, "127.0.0.1");
        // Port 0 lets the system choose one; the address is read back after the bind, because
        // onDatagram() recognises wakes by it.
        local.port = 0;
        if (enet_socket_bind(wake, &local) != 0 || enet_socket_get_address(wake, &wakeAddress) != 0) {
            enet_socket_destroy(wake);
            wake = ENET_SOCKET_NULL;
            return false;
        }
        return true;
    }

    ~Impl() {
        if (wake != ENET_SOCKET_NULL) enet_socket_destroy(wake);
    }
};

Transport::Transport(TransportSettings settings) : settings_(std::move(settings)), impl_(std::make_unique<Impl>()) {
    impl_->conditioner.setConditions(settings_.conditions);
    impl_->conditioning = settings_.conditions.active();
}

Transport::~Transport() {
    callbacks_ = {};  // the owner is going away: nobody to tell
    close(0);
}

// Opens the ENet host shared by listening and connecting. On failure `error` is filled in and
// host_ stays null, so another attempt may follow.
bool Transport::createHost(const std::string& address, uint16_t port, size_t peers, std::string& error) {
    if (host_) {
        error = "the transport is already open";
        return false;
    }
    if (!ensureEnet()) {
        error = "ENet failed to initialise";
        return false;
    }
    ENetAddress bind{};
    if (enet_address_set_host_ip(&bind, address.c_str()) != 0) {
        error = "not a numeric IPv4 address: '" + address + "'";
        return false;
    }
    bind.port = port;
    // Two channels, one for each kind of packet, and no bandwidth limit in either direction.
    ENetHost* host = enet_host_create(&bind, peers, 2, 0, 0);
    if (!host) {
        error = "cannot open a socket on " + address + ":" + std::to_string(port);
        return false;
    }
    // Bounds what a remote peer can make ENet hold: the size of one packet, and the data waiting
    // to be delivered.
    host->maximumPacketSize = kMaxReliablePacket;
    host->maximumWaitingData = 8 * kMaxReliablePacket;
    host->intercept = &Impl::intercept;
    Impl::registry()[host] = impl_.get();
    host_ = host;
    // Opened even when no conditions are set, so that setConditions() can turn them on later.
    if (!impl_->openWake(host)) Log::warning("net: the link conditioner cannot open its socket; conditions stay off");
    return true;
}

bool Transport::listen(const std::string& address, uint16_t port, std::string& error) {
    return createHost(address, port, settings_.maxConnections, error);
}

// Starts a connection and returns its id at once. The outcome comes from service(): the connected
// callback, or the disconnected one if the attempt fails. Until then send() and sendUnsequenced()
// return false for the id.
ConnectionId Transport::connect(const std::string& address, uint16_t port, std::string& error) {
    ENetAddress to{};
    if (enet_address_set_host_ip(&to, address.c_str()) != 0) {
        error = "not a numeric IPv4 address: '" + address + "'";
        return kNoConnection;
    }
    if (port == 0) {
        error = "port 0 cannot be connected to";
        return kNoConnection;
    }
    to.port = port;
    // Without an open host, one is made on a port the system picks, with room for a single peer. A
    // host that is already open is used as it is and lends one of its slots.
    if (!host_ && !createHost("0.0.0.0", 0, 1, error)) return kNoConnection;
    auto* host = static_cast<ENetHost*>(host_);
    ENetPeer* peer = enet_host_connect(host, &to, 2, 0);
    if (!peer) {
        error = "no free connection slot";
        return kNoConnection;
    }
    ConnectionId id = impl_->nextId++;
    // Ids start at 1, so a null pointer is free to mean "no connection".
    peer->data = reinterpret_cast<void*>(uintptr_t(id));
    impl_->peers[id].peer = peer;
    return id;  // configured once connected: ENet's handshake must go out alone

}

void Transport::configurePeer(void* p) {
    auto* peer = static_cast<ENetPeer*>(p);
    // ENet's throttle drops unreliable packets locally as the round trip
    // grows; on a busy loopback it has been seen to fall to zero. Without
    // deceleration the throttle stays fully open, so snapshots are only ever
    // lost on the wire, where their own acknowledgements deal with it.
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
    // Configuring changes only how the throttle moves, not where it stands, so the current value
    // is raised to full here.
    peer->packetThrottle = ENET_PEER_PACKET_THROTTLE_SCALE;
    enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, settings_.timeoutMinMs, settings_.timeoutMaxMs);
}

bool Transport::send(ConnectionId c, ByteView bytes) {
    auto it = impl_->peers.find(c);
    if (it == impl_->peers.end() || it->second.peer->state != ENET_PEER_STATE_CONNECTED) return false;
    if (bytes.size() > kMaxReliablePacket) {
        Log::error("net: a reliable packet of " + std::to_string(bytes.size()) + " bytes is over the limit of " +
                   std::to_string(kMaxReliablePacket) + "; not sent");
        return false;
    }
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    // ENet owns the packet once the send has succeeded; after a failure it is still ours to
    // destroy.
    if (!packet || enet_peer_send(it->second.peer, kReliableChannel, packet) != 0) {
        if (packet) enet_packet_destroy(packet);
        return false;
    }
    it->second.sent += bytes.size();
    return true;
}

bool Transport::sendUnsequenced(ConnectionId c, ByteView bytes) {
    auto it = impl_->peers.find(c);
    if (it == impl_->peers.end() || it->second.peer->state != ENET_PEER_STATE_CONNECTED) return false;
    if (bytes.size() > kMaxUnsequenced) {
        Log::error("net: an unsequenced packet of " + std::to_string(bytes.size()) + " bytes is over the limit of " +
                   std::to_string(kMaxUnsequenced) + "; not sent");
        return false;
    }
    // Unsequenced packets may be lost or arrive in a different order, so the payload has to carry
    // its own numbering if order matters.
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_UNSEQUENCED);
    if (!packet || enet_peer_send(it->second.peer, kUnsequencedChannel, packet) != 0) {
        if (packet) enet_packet_destroy(packet);
        return false;
    }
    it->second.sent += bytes.size();
    return true;
}

void Transport::disconnect(ConnectionId c) {
    auto it = impl_->peers.find(c);
    if (it == impl_->peers.end()) return;
    ENetPeer* peer = it->second.peer;
    peer->data = nullptr;  // no event for it any more: the caller hears "Local" now
    // Packets already queued still go out before the link is closed.
    enet_peer_disconnect_later(peer, kCleanDisconnect);
    // Erased before the callback, so the owner no longer finds the connection when it hears of its
    // end.
    impl_->peers.erase(it);
    if (callbacks_.disconnected) callbacks_.disconnected(c, DisconnectReason::Local);
}

void Transport::pumpConditioner() {
    if (impl_->wake == ENET_SOCKET_NULL) return;
    uint64_t now = nowMs();
    LinkConditioner::Datagram d;
    size_t due = 0;
    // Moves every datagram now due into the ready queue, then sends one wake for each, because
    // onDatagram() takes one from the queue per wake: three due means three wakes.
    while (impl_->conditioner.takeDue(now, d)) {
        impl_->ready.push_back(std::move(d));
        ++due;
    }
    static const uint8_t one = 1;
    ENetBuffer buffer{};
    buffer.data = const_cast<uint8_t*>(&one);
    buffer.dataLength = 1;
    for (size_t i = 0; i < due; ++i) enet_socket_send(impl_->wake, &impl_->ownAddress, &buffer, 1);
}

void Transport::capRetransmitBackoff() {
    // ENet doubles a reliable command's resend timeout on every loss without
    // a bound, so on a bad link one unlucky packet stalls the ordered stream
    // behind it for tens of seconds. Capped at twice the round-trip timeout,
    // a lost packet is resent soon enough; a dead peer still times out after
    // timeoutMaxMs without any acknowledgement.
    for (auto& [id, p] : impl_->peers) {
        ENetPeer* peer = p.peer;
        if (peer->state != ENET_PEER_STATE_CONNECTED) continue;
        enet_uint32 base = peer->roundTripTime + 4 * peer->roundTripTimeVariance;
        // With a round trip of 50 ms and a variance of 5 the base is 70 and the cap 140. On a fast
        // link, 20 and 2 give 56, which the lower bound lifts to 100.
        enet_uint32 cap = std::clamp<enet_uint32>(2 * base, 100, 8000);
        for (ENetListIterator it = enet_list_begin(&peer->sentReliableCommands);
             it != enet_list_end(&peer->sentReliableCommands); it = enet_list_next(it)) {
            // The list node is the first member of ENet's command, which is what makes this cast
            // valid.
            auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
            // ENet may double the timeout again at the next loss, so the cap is applied anew in
            // each service() call.
            if (command->roundTripTimeout > cap) command->roundTripTimeout = cap;
        }
    }
}

void Transport::service(uint32_t waitMs) {
    auto* host = static_cast<ENetHost*>(host_);
    if (!host) return;
    // Wakes are sent before ENet is polled, so datagrams that are due can be received in this same
    // call.
    pumpConditioner();
    capRetransmitBackoff();
    auto handle = [&](ENetEvent& event) {
        ConnectionId id = ConnectionId(uintptr_t(event.peer ? event.peer->data : nullptr));
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                // A peer made by connect() already carries its id; only one that came from outside
                // still needs a number and an entry.
                if (id == 0) {  // an incoming connection
                    id = impl_->nextId++;
                    event.peer->data = reinterpret_cast<void*>(uintptr_t(id));
                    impl_->peers[id].peer = event.peer;
                }
                configurePeer(event.peer);
                if (callbacks_.connected) callbacks_.connected(id);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                // A successful erase guards the callback, so an end already reported by
                // disconnect() is not reported twice. Any ending without the clean code counts as
                // timed out, a failed attempt to connect included.
                if (id != 0 && impl_->peers.erase(id) && callbacks_.disconnected)
                    callbacks_.disconnected(id, event.data == kCleanDisconnect ? DisconnectReason::Closed
                                                                               : DisconnectReason::TimedOut);
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                ByteView bytes(event.packet->data, event.packet->dataLength);
                auto it = impl_->peers.find(id);
                if (id != 0 && it != impl_->peers.end()) {
                    // Counted before the callback, which may disconnect this very connection and
                    // so erase the entry.
                    it->second.received += bytes.size();
                    if (event.channelID == kReliableChannel) {
                        if (callbacks_.reliable) callbacks_.reliable(id, bytes);
                    } else if (event.channelID == kUnsequencedChannel) {
                        if (callbacks_.unsequenced) callbacks_.unsequenced(id, bytes);
                    }
                }
                // The bytes handed to the callbacks point into this packet, so a receiver that
                // wants to keep them must copy them before it returns.
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
    };
    // Drain every event now, so this frame sees everything that has arrived;
    // bounded, so a flood cannot hold the frame forever.
    ENetEvent event;
    // Only the first round may wait; the later ones just collect what is there. Each round handles
    // one event from the socket poll and then up to 4096 that ENet has already queued. A callback
    // that closes the transport leaves `host` dangling, hence the tests of host_.
    for (int round = 0; round < 64 && host_; ++round) {
        if (enet_host_service(host, &event, round == 0 ? waitMs : 0) <= 0) break;
        handle(event);
        for (int guard = 0; guard < 4096 && host_ && enet_host_check_events(host, &event) > 0; ++guard) handle(event);
    }
    // Sends what the callbacks queued now instead of leaving it until the next service() call.
    if (host_) enet_host_flush(host);
}

void Transport::flushOutgoing() {
    // Sends queued packets without polling for events, so no callback runs from here.
    if (auto* host = static_cast<ENetHost*>(host_)) enet_host_flush(host);
}

// Says goodbye to each connection, waits up to graceMs, then destroys the host. With a grace of 0
// the notices are flushed once and nobody waits for an answer.
void Transport::close(uint32_t graceMs) {
    auto* host = static_cast<ENetHost*>(host_);
    if (!host) return;
    // A copy of the ids, because the map is emptied long before the callbacks at the end need
    // them.
    std::vector<ConnectionId> ids = connections();
    for (ConnectionId c : ids) {
        ENetPeer* peer = impl_->peers[c].peer;
        peer->data = nullptr;
        enet_peer_disconnect(peer, kCleanDisconnect);
    }
    impl_->peers.clear();
    // Wait a little for the peers to acknowledge, so they hear "closed" rather than time out.
    uint64_t until = nowMs() + graceMs;
    ENetEvent event;
    while (graceMs > 0 && nowMs() < until) {
        bool anyLeft = false;
        // Looks at ENet's own slots, not at the peers map, so links that disconnect() is still
        // winding down are waited for too.
        for (size_t i = 0; i < host->peerCount; ++i)
            if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED) anyLeft = true;
        if (!anyLeft) break;
        // With conditions on, the peers' answers are held back as well and would not arrive
        // without this.
        pumpConditioner();
        // Served in slices of at most 10 ms. Late payloads are destroyed unread, since their
        // connections have already been dropped from the map.
        if (enet_host_service(host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
    }
    enet_host_flush(host);
    // Removed while the pointer is still valid, so no later host at the same address can find this
    // entry.
    Impl::registry().erase(host);
    enet_host_destroy(host);
    host_ = nullptr;
    // The callbacks come last, when the host is gone, so each one sees the transport closed.
    for (ConnectionId c : ids)
        if (callbacks_.disconnected) callbacks_.disconnected(c, DisconnectReason::Local);
}

uint16_t Transport::port() const {
    auto* host = static_cast<ENetHost*>(host_);
    if (!host) return 0;
    ENetAddress a{};
    // Asks the socket, so after listening on port 0 this is the port the system chose; 0 means
    // closed.
    if (enet_socket_get_address(host->socket, &a) != 0) return 0;
    return a.port;
}

bool Transport::isConnected(ConnectionId c) const {
    auto it = impl_->peers.find(c);
    return it != impl_->peers.end() && it->second.peer->state == ENET_PEER_STATE_CONNECTED;
}

std::vector<ConnectionId> Transport::connections() const {
    std::vector<ConnectionId> out;
    // In order of id, which is the order of creation, and including connections that are not yet
    // established.
    for (auto& [id, p] : impl_->peers) out.push_back(id);
    return out;
}

ConnectionStats Transport::stats(ConnectionId c) const {
    ConnectionStats s;
    s.id = c;
    auto it = impl_->peers.find(c);
    // An unknown id gets default figures with only the id filled in.
    if (it == impl_->peers.end()) return s;
    ENetPeer* peer = it->second.peer;
    s.address = addressText(peer->address);
    s.roundTripMs = peer->roundTripTime;
    // ENet keeps loss as a fraction of 65536, so 6554 comes out as about 0.1.
    s.loss = float(peer->packetLoss) / float(ENET_PEER_PACKET_LOSS_SCALE);
    // Payload bytes accepted for sending, without ENet's headers or resends, unlike the host
    // totals below.
    s.bytesSent = it->second.sent;
    s.bytesReceived = it->second.received;
    return s;
}

uint64_t Transport::totalBytesSent() const {
    auto* host = static_cast<ENetHost*>(host_);
    // Counted by ENet for the current host, protocol overhead included; a newly opened host starts
    // again from zero.
    return host ? host->totalSentData : 0;
}

uint64_t Transport::totalBytesReceived() const {
    auto* host = static_cast<ENetHost*>(host_);
    return host ? host->totalReceivedData : 0;
}

void Transport::setConditions(const LinkConditions& c) {
    settings_.conditions = c;
    impl_->conditioner.setConditions(c);
    // Affects only datagrams that arrive from now on. pumpConditioner() does not look at this
    // flag, so it goes on asking for those already held.
    impl_->conditioning = c.active();
}

}  // namespace tp::net
