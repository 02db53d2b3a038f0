#pragma once
// The replicated-object manager: one per world. Runs a server (dedicated:
// no local player), a host (server plus its own client in one process; the
// local connection 0 bypasses the transport) or a client. It spawns objects
// from templates registered by id, replicates their synchronised fields,
// carries remote calls and typed messages, and keeps each connection's
// player object. A game specialises it by overriding the notifications.
//
// Connecting: the client's first message carries its user id, a ticket and
// the registration hash (templates, calls and message types). The host
// refuses a different hash with a reason naming both, then asks the
// verifier (its own, else the world's: see setWorldVerifier); with neither
// (a direct LAN address) every ticket is accepted. An accepted client receives the world between start and finish
// markers, then asks for its player.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/net/net_calls.h"
#include "engine/net/net_identity.h"
#include "engine/net/protocol.h"
#include "engine/net/transport.h"

namespace tp::net {

class NetworkBehaviour;

struct NetSettings {
    std::string address = "0.0.0.0";  // a server listens here
    uint16_t port = 7777;
    size_t maxConnections = 10;
    TransportSettings transport;
    uint64_t userId = 0;  // a client's identity, checked by the host's verifier
    Bytes ticket;         // at most kMaxTicket bytes
    // The scene object spawned maps go under; found by name when spawning.
    std::string spawnRootName;
    // Seconds a connection may take to introduce itself and be verified.
    float handshakeTimeout = 10.0f;
    // The template a joining connection's player is made from (none: the game adds players itself).
    int32_t playerTemplate = -1;
};

struct ConnectRequest {
    ConnectionId connection = 0;
    uint64_t userId = 0;
    Bytes ticket;
    std::string address;
};
// The verifier answers once, now or later (from the main thread); an answer
// for a connection that has gone meanwhile is ignored.
using VerifyAnswer = std::function<void(bool ok, const std::string& reason)>;
using Verifier = std::function<void(const ConnectRequest&, VerifyAnswer)>;

struct NetCounters {
    uint64_t commandsRun = 0;
    uint64_t commandsRefused = 0;  // not the owner, no such object or call
    uint64_t clientCallsRun = 0;
    uint64_t messagesHandled = 0;
    uint64_t malformed = 0;        // messages refused as damaged
    uint64_t spawns = 0;
    uint64_t destroys = 0;
};

struct NetRates {
    double upBytesPerSecond = 0;    // on the wire, over the last second
    double downBytesPerSecond = 0;
    size_t snapshotBytes = 0;       // the last snapshot's size, as the snapshot layer notes it
};

class NetworkManager : public Component {
public:
    enum class Mode { Offline, Server, Host, Client };

    NetworkManager();
    ~NetworkManager() override;

    NetSettings& settings() { return settings_; }
    void setVerifier(Verifier v) { verifier_ = std::move(v); }

    // --- registration (before starting) ---
    void registerTemplate(uint32_t id, std::string name, TemplateFn build);
    bool hasTemplate(uint32_t id) const { return templates_.count(id) > 0; }
    template <class T>
    void registerMessage(const std::string& name) {
        uint32_t id = fnv1a32(name);
        messageTypes_[std::type_index(typeid(T))] = id;
        messageNames_[id] = name;
    }
    template <class T>
    void onServerMessage(std::function<void(ConnectionId, const T&)> fn) {
        serverHandlers_[messageId<T>()] = [fn](ConnectionId from, WireReader& r) {
            T value{};
            readValue(r, value);
            if (!r.expectEnd("the message")) return false;
            fn(from, value);
            return true;
        };
    }
    template <class T>
    void onClientMessage(std::function<void(const T&)> fn) {
        clientHandlers_[messageId<T>()] = [fn](ConnectionId, WireReader& r) {
            T value{};
            readValue(r, value);
            if (!r.expectEnd("the message")) return false;
            fn(value);
            return true;
        };
    }
    // Hash of the templates, calls and message types, compared on connect.
    uint64_t registrationHash() const;

    // --- starting and stopping ---
    bool startServer(std::string& error);  // dedicated: no local player
    bool startHost(std::string& error);
    bool startClient(const std::string& address, uint16_t port, std::string& error);
    void stop();
    Mode mode() const { return mode_; }
    bool isServer() const { return mode_ == Mode::Server || mode_ == Mode::Host; }
    bool isClient() const { return mode_ == Mode::Client || mode_ == Mode::Host; }
    // A client that was welcomed and has the whole world.
    bool clientReady() const { return clientReady_; }
    // This peer's own connection id (0 on the host; the host's number on a client).
    ConnectionId localConnection() const { return localConnection_; }
    uint16_t port() const { return transport_ ? transport_->port() : 0; }
    Transport* transport() { return transport_.get(); }

    // --- objects (server) ---
    // Builds the template under `parent`, ready to spawn.
    GameObject* instantiate(uint32_t templateId, GameObject* parent = nullptr);
    // Sends the object to every client; `owner` gets authority over it.
    bool spawn(GameObject* obj, ConnectionId owner = kNoConnection);
    // Destroys it here and on every client.
    void destroy(GameObject* obj);
    // Makes `obj` the connection's player object (spawning it if needed).
    bool addPlayerForConnection(ConnectionId c, GameObject* obj);
    // The same for a connection that has one: the old object stops being its
    // player and, unless `keepAuthority`, loses its owner; both objects'
    // ownership is updated on every peer.
    bool replacePlayerForConnection(ConnectionId c, GameObject* obj, bool keepAuthority = false);
    GameObject* playerObject(ConnectionId c) const;
    GameObject* spawnRoot() const;

    NetworkIdentity* find(NetId id) const;
    // Spawned objects in spawn order.
    std::vector<NetworkIdentity*> objects() const;
    // Connections the server has accepted (the host's own, 0, first).
    std::vector<ConnectionId> connections() const;
    uint64_t userIdOf(ConnectionId c) const;
    ConnectionStats connectionStats(ConnectionId c) const;

    // --- messages ---
    template <class T>
    bool sendToServer(const T& value) {
        Bytes& b = scratchPayload_;
        b.clear();
        WireWriter w(b);
        writeValue(w, value);
        return sendUserToServer(messageId<T>(), b);
    }
    // To every accepted client, the host's own included (at once).
    template <class T>
    void sendToAll(const T& value) {
        Bytes& b = scratchPayload_;
        b.clear();
        WireWriter w(b);
        writeValue(w, value);
        sendUserToAll(messageId<T>(), b);
    }
    template <class T>
    bool sendToClient(ConnectionId c, const T& value) {
        Bytes& b = scratchPayload_;
        b.clear();
        WireWriter w(b);
        writeValue(w, value);
        return sendUserToClient(c, messageId<T>(), b);
    }

    // The snapshot channel: unsequenced packets of at most kMaxUnsequenced
    // bytes. On a client `c` is ignored (the host is the one peer). The
    // handler hears only accepted connections (on a client, the host once it
    // has welcomed us); it stays set across starts.
    bool sendUnsequenced(ConnectionId c, ByteView bytes);
    void setUnsequencedHandler(std::function<void(ConnectionId, ByteView)> fn) { unsequenced_ = std::move(fn); }

    // Sends what this frame queued (also done every frame after updates).
    void flush();
    // Receives and dispatches what has arrived (also done every frame).
    void poll();
    const NetCounters& counters() const { return counters_; }
    const NetRates& rates() const { return rates_; }
    void noteSnapshotSize(size_t bytes) { rates_.snapshotBytes = bytes; }

    // --- notifications a game overrides ---
    virtual void onStartServer() {}
    virtual void onStartClient() {}
    // An accepted client asked for its player: the default makes one from settings().playerTemplate.
    virtual void onServerAddPlayer(ConnectionId c);
    virtual void onServerConnect(ConnectionId) {}
    // A client's connection ended: the default destroys the objects it owned (its player object among them).
    virtual void onServerDisconnect(ConnectionId c);
    // The connection to the server ended (or was refused, with the reason).
    virtual void onClientDisconnect(const std::string& /*reason*/) {}
    virtual void onStopped() {}

    void update() override { poll(); }
    void lateUpdate() override { flush(); }
    void onDestroy() override;

    // Used by replicated components.
    void sendCall(NetworkBehaviour& from, CallKind kind, CallId call, const Bytes& args);
    void identityDirty(NetworkIdentity& id);
    void identityGone(NetworkIdentity& id);
    Bytes& argsScratch() { return scratchArgs_; }

private:
    struct Template {
        std::string name;
        TemplateFn build;
    };
    struct Peer {
        enum class State { AwaitingHello, Verifying, Ready } state = State::AwaitingHello;
        uint64_t userId = 0;
        double since = 0;
        uint64_t token = 0;
        bool playerRequested = false;
        Bytes batch;
    };

    template <class T>
    uint32_t messageId() const {
        auto it = messageTypes_.find(std::type_index(typeid(T)));
        return it == messageTypes_.end() ? 0 : it->second;
    }
    bool sendUserToServer(uint32_t type, const Bytes& payload);
    void sendUserToAll(uint32_t type, const Bytes& payload);
    bool sendUserToClient(ConnectionId c, uint32_t type, const Bytes& payload);

    bool openTransport(bool listen, std::string& error);
    void onTransportConnected(ConnectionId c);
    void onTransportDisconnected(ConnectionId c, DisconnectReason r);
    void onReliable(ConnectionId c, ByteView bytes);
    void onUnsequenced(ConnectionId c, ByteView bytes);
    void serverHandle(ConnectionId from, Peer& peer, ByteView bytes);
    void clientHandle(ByteView bytes);
    void handleHello(ConnectionId from, Peer& peer, const HelloMsg& m);
    void accept(ConnectionId c);
    void refuse(ConnectionId c, const std::string& reason);
    void checkHandshakeTimeouts();

    // Queuing: `queueTo` one connection, `queueToReady` every accepted client.
    void queueTo(ConnectionId c, ByteView message);
    void queueToReady(ByteView message);
    void queueToServer(ByteView message);
    Bytes& messageScratch();
    void encodeSpawn(NetworkIdentity& id, Bytes& out);
    void sendOwner(NetworkIdentity& id);
    void flushDirty();
    void setOwnership(NetworkIdentity& id, ConnectionId owner, bool player);

    // Client side.
    void clientSpawn(const SpawnMsg& m);
    void clientDestroy(NetId id);
    bool applyFields(NetworkIdentity& id, ByteView delta);
    void clientOwner(const OwnerMsg& m);
    void startOnClient(NetworkIdentity& id);
    void runCall(NetworkIdentity& id, uint32_t component, uint32_t call, ByteView args, CallKind kind,
                 ConnectionId from);
    void dropClientObjects();
    void notifyAuthority(NetworkIdentity& id);

    void emit(const char* type, ConnectionId c, NetId id, std::string_view what);
    double now() const;
    std::string_view messageName(uint32_t type) const {
        auto it = messageNames_.find(type);
        return it == messageNames_.end() ? std::string_view() : std::string_view(it->second);
    }

    NetSettings settings_;
    Verifier verifier_;
    std::function<void(ConnectionId, ByteView)> unsequenced_;
    std::map<uint32_t, Template> templates_;
    std::unordered_map<std::type_index, uint32_t> messageTypes_;
    std::map<uint32_t, std::string> messageNames_;
    using Handler = std::function<bool(ConnectionId, WireReader&)>;
    std::unordered_map<uint32_t, Handler> serverHandlers_, clientHandlers_;

    Mode mode_ = Mode::Offline;
    std::unique_ptr<Transport> transport_;
    std::map<ConnectionId, Peer> peers_;         // server: remote connections
    std::vector<ConnectionId> ready_;            // server: accepted remote connections
    std::map<ConnectionId, NetId> players_;      // server: each connection's player object
    ConnectionId server_ = kNoConnection;        // client: the transport's connection to the host
    ConnectionId localConnection_ = kNoConnection;
    bool clientReady_ = false;
    bool inWorldBatch_ = false;
    bool inPoll_ = false;
    bool closeAfterPoll_ = false;
    std::string refusal_;  // client: why the host refused us
    std::vector<NetId> batchSpawned_;
    Bytes toServer_;
    std::map<NetId, Ref<NetworkIdentity>> objects_;
    NetId nextId_ = 1;
    std::vector<NetId> dirty_;
    uint64_t nextToken_ = 1;
    std::shared_ptr<bool> alive_;
    Bytes scratchMessage_, scratchArgs_, scratchPayload_, scratchDelta_;
    NetCounters counters_;
    NetRates rates_;
    double rateSince_ = 0;
    uint64_t rateSent_ = 0, rateReceived_ = 0;
};

// The world's manager (the last one started), or null.
NetworkManager* activeManager(World& world);

}  // namespace tp::net
