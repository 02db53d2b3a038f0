/*
 * Runs a world's networking as a server, a client, or a host, which is a server with a local
 * client of its own. A joining client sends a hello; the server checks it, then replies with a
 * welcome and a snapshot of its objects, and later spawns, field changes, ownership and calls
 * follow. Outgoing messages are built in shared scratch buffers and framed into one batch per
 * connection, which flush() sends; poll() runs the transport, whose callbacks lead to serverHandle
 * or clientHandle. The host's own client has no peer entry and is served by direct calls. An
 * object counts as replicated while its network id is non-zero.
 */
#include "engine/net/net_manager.h"

#include "engine/net/net_world_hooks.h"

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/net/net_behaviour.h"
#include "engine/net/net_calls.h"
#include "engine/net/net_world_hooks.h"
#include "engine/net/wire_values.h"

namespace tp::net {

namespace {

// The manager now running in a world. The start functions set it; stop() and a client's lost
// connection clear it, but only if it still names the manager that is ending, so one manager
// cannot unregister another.
struct ActiveManager {
    Ref<NetworkManager> manager;
};

// The message kind is the first byte of a message. The fields that follow have to be written in
// the order decodeMessage reads them.
void beginMessage(WireWriter& w, MessageKind k) { w.u8(uint8_t(k)); }

std::string connectionName(ConnectionId c) { return c == kNoConnection ? "none" : std::to_string(c); }

}  // namespace

NetworkManager* activeManager(World& world) { return world.context<ActiveManager>().manager.get(); }

NetworkManager::NetworkManager() : alive_(std::make_shared<bool>(true)) {
    // Room for a typical call, message and field update from the start, so
    // steady play does not grow them a byte at a time.
    scratchArgs_.reserve(256);
    scratchPayload_.reserve(256);
    scratchMessage_.reserve(2048);
    scratchDelta_.reserve(2048);
}

NetworkManager::~NetworkManager() { *alive_ = false; }

// Destroying the component ends the session too. For a manager that is offline with no transport,
// stop() returns at once, so no net_stopped event appears for it.
void NetworkManager::onDestroy() { stop(); }

double NetworkManager::now() const {
    using namespace std::chrono;
    // Seconds on a steady clock, which changes to the system time do not move. Only differences
    // between two readings mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// --- registration ---

void NetworkManager::registerTemplate(uint32_t id, std::string name, TemplateFn build) {
    // A second registration under the same id replaces the name and the builder and only logs a
    // warning. The name counts as much as the id, because both go into the registration hash: a
    // peer using another name for the same id is refused at the hello.
    if (templates_.count(id)) Log::warning("net: template " + std::to_string(id) + " registered again as '" + name + "'");
    templates_[id] = Template{std::move(name), std::move(build)};
}

uint64_t NetworkManager::registrationHash() const {
    // Each step feeds the previous hash into the next, so order matters and both sides must walk
    // their tables in the same order. The newline ends each entry, which keeps two neighbouring
    // names from running together into the same text as a different pair.
    uint64_t h = fnv1a64("tetrapod-net " + std::to_string(kProtocolVersion) + "\n");
    for (auto& [id, t] : templates_) h = fnv1a64("template " + std::to_string(id) + " " + t.name + "\n", h);
    for (const std::string& s : NetCalls::signatures()) h = fnv1a64(s + "\n", h);
    std::vector<std::string> names;
    for (auto& [id, n] : messageNames_) names.push_back(n);
    // Sorted by name, so the result does not depend on the order in which the table yields its
    // entries.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) h = fnv1a64("message " + n + "\n", h);
    return h;
}

// --- starting and stopping ---

bool NetworkManager::openTransport(bool listen, std::string& error) {
    // mode_ is only tested here, not set: the caller sets it once everything has succeeded. A
    // failed start therefore leaves the manager offline and free to try again.
    if (mode_ != Mode::Offline) {
        error = "the network is already running; leave first";
        return false;
    }
    std::string why;
    if (!settings_.transport.conditions.valid(&why)) {
        error = "bad link conditions: " + why;
        return false;
    }
    TransportSettings ts = settings_.transport;
    // The connection limit of the manager's own settings overrides the one inside the transport
    // settings.
    ts.maxConnections = settings_.maxConnections;
    transport_ = std::make_unique<Transport>(ts);
    transport_->setCallbacks({
        [this](ConnectionId c) { onTransportConnected(c); },
        [this](ConnectionId c, DisconnectReason r) { onTransportDisconnected(c, r); },
        [this](ConnectionId c, ByteView b) { onReliable(c, b); },
        [this](ConnectionId c, ByteView b) { onUnsequenced(c, b); },
    });
    // Only servers and hosts listen. On failure the transport is dropped again, since poll() and
    // flush() take a non-null transport_ to mean that there is something to run.
    if (listen && !transport_->listen(settings_.address, settings_.port, error)) {
        transport_.reset();
        return false;
    }
    return true;
}

bool NetworkManager::startServer(std::string& error) {
    if (!openTransport(true, error)) return false;
    mode_ = Mode::Server;
    localConnection_ = kNoConnection;
    // The mode and the active manager are set before any event or hook runs, so onStartServer()
    // can already spawn objects or look the manager up.
    world().context<ActiveManager>().manager = this;
    Log::info("net: server listening on port " + std::to_string(port()));
    emit("net_started", kNoConnection, 0, "server");
    notifyHosting(world(), port());
    onStartServer();
    return true;
}

bool NetworkManager::startHost(std::string& error) {
    if (!openTransport(true, error)) return false;
    mode_ = Mode::Host;
    localConnection_ = kLocalConnection;
    world().context<ActiveManager>().manager = this;
    // The host's client shares the server's objects, so there is no snapshot to wait for and it is
    // ready at once. A remote client gets this flag only at the end of its snapshot.
    clientReady_ = true;
    Log::info("net: host listening on port " + std::to_string(port()));
    emit("net_started", kNoConnection, 0, "host");
    notifyHosting(world(), port());
    onStartServer();
    onStartClient();
    // The host's own client connects first.
    onServerConnect(kLocalConnection);
    // The local client sends no player request over the wire, so the hook that such a request
    // triggers for a remote client is called directly.
    onServerAddPlayer(kLocalConnection);
    return true;
}

bool NetworkManager::startClient(const std::string& address, uint16_t port, std::string& error) {
    // Checked before the transport is opened, so a ticket that is too long needs no cleanup.
    if (settings_.ticket.size() > kMaxTicket) {
        error = "the ticket is over " + std::to_string(kMaxTicket) + " bytes";
        return false;
    }
    if (!openTransport(false, error)) return false;
    server_ = transport_->connect(address, port, error);
    if (server_ == kNoConnection) {
        transport_.reset();
        return false;
    }
    mode_ = Mode::Client;
    // Success here means only that connecting has begun. localConnection_ stays empty until the
    // welcome arrives, and commands, user messages and unsequenced data are refused up to then.
    localConnection_ = kNoConnection;
    clientReady_ = false;
    world().context<ActiveManager>().manager = this;
    emit("net_started", kNoConnection, 0, "client");
    return true;
}

void NetworkManager::stop() {
    // Both conditions are needed: after a client loses its connection the mode is already Offline
    // while the transport may still wait to be released.
    if (mode_ == Mode::Offline && !transport_) return;
    Mode was = mode_;
    if (transport_) {
        transport_->setCallbacks({});  // nothing of the game runs while stopping
        // Has to run before mode_ changes, because flush() collects the last field changes only
        // while isServer() holds. What was queued before the stop is thus handed to the transport
        // before it closes.
        flush();
        transport_->close();
    }
    // Everything replicated goes with the network: the server's spawned
    // objects and a client's copies alike.
    std::vector<GameObject*> gone;
    for (auto& [id, ref] : objects_)
        if (NetworkIdentity* ni = ref.get()) {
            if (ni->isClient())
                for (NetworkBehaviour* b : ni->behaviours()) b->onStopClient();
            // With a zero id the object no longer counts as spawned, so identityGone() returns
            // early for it and does not touch the tables being emptied here.
            ni->netId_ = 0;
            gone.push_back(&ni->gameObject());
        }
    // The table is emptied before the objects are destroyed, so code that runs during their
    // destruction finds no replicated objects left.
    objects_.clear();
    for (GameObject* g : gone) world().destroy(g);
    peers_.clear();
    ready_.clear();
    players_.clear();
    dirty_.clear();
    toServer_.clear();
    batchSpawned_.clear();
    inWorldBatch_ = false;
    clientReady_ = false;
    server_ = kNoConnection;
    localConnection_ = kNoConnection;
    mode_ = Mode::Offline;
    // stop() can be called from a message handler, that is, from inside transport_->service().
    // Freeing the transport there would destroy the object whose method is still running, so
    // poll() frees it once service() has returned.
    if (inPoll_) {
        closeAfterPoll_ = true;  // the transport is still in its service loop
    } else {
        transport_.reset();
    }
    if (world().context<ActiveManager>().manager.get() == this) world().context<ActiveManager>().manager = nullptr;
    if (was != Mode::Offline) {
        // Comes last, when the manager is fully offline, so onStopped() may start a new session.
        emit("net_stopped", kNoConnection, 0, "");
        onStopped();
    }
}

// --- the frame ---

void NetworkManager::poll() {
    if (!transport_) return;
    inPoll_ = true;
    transport_->service();
    inPoll_ = false;
    // Set when stop() or a lost connection happened inside service(). Nothing after this point may
    // run, since it would use the transport just released.
    if (closeAfterPoll_) {
        closeAfterPoll_ = false;
        transport_.reset();
        return;
    }
    if (isServer()) checkHandshakeTimeouts();
    double t = now();
    // Rates are refreshed at most once a second, over the time that really passed: 30000 bytes
    // sent in 1.5 seconds give 20000 bytes per second. On the first pass rateSince_ is still 0, so
    // only the starting totals are stored.
    if (t - rateSince_ >= 1.0) {
        uint64_t sent = transport_->totalBytesSent(), received = transport_->totalBytesReceived();
        if (rateSince_ > 0) {
            rates_.upBytesPerSecond = double(sent - rateSent_) / (t - rateSince_);
            rates_.downBytesPerSecond = double(received - rateReceived_) / (t - rateSince_);
        }
        rateSince_ = t;
        rateSent_ = sent;
        rateReceived_ = received;
    }
}

void NetworkManager::flush() {
    if (!transport_) return;
    // Field changes are turned into messages before the batches go out, so they leave in this
    // flush. They also come after everything queued earlier in the frame: a client call sent right
    // after a field change reaches the client before the new value does.
    if (isServer()) flushDirty();
    for (auto& [c, peer] : peers_)
        if (!peer.batch.empty()) {
            transport_->send(c, peer.batch);
            peer.batch.clear();
        }
    // A client has no peers, so its outgoing messages wait in this one batch instead.
    if (!toServer_.empty() && server_ != kNoConnection) {
        transport_->send(server_, toServer_);
        toServer_.clear();
    }
    transport_->flushOutgoing();
}

void NetworkManager::checkHandshakeTimeouts() {
    double t = now();
    // Collected first and refused afterwards, because refuse() works on peers_ and may reach game
    // code or the transport, which should not happen in the middle of the loop over that map.
    std::vector<std::pair<ConnectionId, std::string>> late;
    for (auto& [c, peer] : peers_) {
        // The clock restarts when the hello arrives, so each of the two waits gets the full
        // timeout. With a timeout of 10, a hello after 8 seconds still leaves the ticket check 10
        // more.
        if (peer.state == Peer::State::Ready || t - peer.since < settings_.handshakeTimeout) continue;
        late.push_back({c, peer.state == Peer::State::AwaitingHello ? "no introduction in time"
                                                                    : "the ticket check took too long"});
    }
    for (auto& [c, why] : late) refuse(c, why);
}

// --- queuing ---

Bytes& NetworkManager::messageScratch() {
    // One buffer serves nearly all outgoing messages, and each call empties it. Queue a message
    // before asking for the buffer again, and keep no reference to it across a hook, since the
    // hook may send something itself.
    scratchMessage_.clear();
    return scratchMessage_;
}

void NetworkManager::queueTo(ConnectionId c, ByteView message) {
    auto it = peers_.find(c);
    // An unknown connection is ignored quietly. The host's local connection has no entry either,
    // so nothing is ever queued for it.
    if (it == peers_.end()) return;
    Bytes& batch = it->second.batch;
    // A message that would push the batch past the limit, with 10 bytes kept spare, sends the
    // batch first and then starts a new one. The order of messages is the same either way.
    if (batch.size() + message.size() + 10 > kMaxReliablePacket) {
        transport_->send(c, batch);
        batch.clear();
    }
    appendFrame(batch, message);
}

void NetworkManager::queueToReady(ByteView message) {
    // Only accepted connections are in ready_. One still in its handshake misses these messages
    // and gets the resulting state through its snapshot instead.
    for (ConnectionId c : ready_) queueTo(c, message);
}

void NetworkManager::queueToServer(ByteView message) {
    if (server_ == kNoConnection) return;
    if (toServer_.size() + message.size() + 10 > kMaxReliablePacket) {
        transport_->send(server_, toServer_);
        toServer_.clear();
    }
    appendFrame(toServer_, message);
}

// --- transport events ---

void NetworkManager::onTransportConnected(ConnectionId c) {
    if (mode_ == Mode::Client) {
        // Events for another connection than the one startClient() opened are ignored.
        if (c != server_) return;
        HelloMsg hello;
        hello.userId = settings_.userId;
        hello.ticket = settings_.ticket;
        hello.registrationHash = registrationHash();
        Bytes& m = messageScratch();
        encodeMessage(hello, m);
        queueToServer(m);
        // Sent at once rather than with the next frame's flush, as the server's handshake clock is
        // already running.
        flush();
        return;
    }
    Peer& p = peers_[c];
    // Starts the time allowed for the hello. The connection is not in ready_ yet, so no game
    // traffic is sent to it.
    p.since = now();
    emit("net_connecting", c, 0, transport_->stats(c).address);
}

void NetworkManager::onTransportDisconnected(ConnectionId c, DisconnectReason r) {
    if (mode_ == Mode::Client) {
        if (c != server_) return;
        // If the host sent a refusal before closing, its text explains more than the transport's
        // own reason, so it is preferred. It is cleared afterwards so that it cannot turn up in a
        // later disconnect.
        std::string reason = refusal_.empty() ? std::string(disconnectReasonName(r)) : refusal_;
        refusal_.clear();
        Log::info("net: disconnected from the host (" + reason + ")");
        emit("net_disconnect", c, 0, reason);
        dropClientObjects();
        server_ = kNoConnection;
        clientReady_ = false;
        localConnection_ = kNoConnection;
        mode_ = Mode::Offline;
        if (inPoll_) closeAfterPoll_ = true;
        if (world().context<ActiveManager>().manager.get() == this) world().context<ActiveManager>().manager = nullptr;
        // Called after all state is reset, so an override can start a new connection attempt. The
        // reason is passed along because refusal_ is empty by now.
        onClientDisconnect(reason);
        return;
    }
    auto it = peers_.find(c);
    if (it == peers_.end()) return;
    bool wasReady = it->second.state == Peer::State::Ready;
    peers_.erase(it);
    // The peer leaves both tables before onServerDisconnect() runs, so the destroy messages sent
    // from there are not queued for a connection that has ended. For the same reason userIdOf()
    // already returns 0 for it in that hook.
    ready_.erase(std::remove(ready_.begin(), ready_.end(), c), ready_.end());
    emit("net_disconnect", c, 0, disconnectReasonName(r));
    if (wasReady) {
        Log::info("net: connection " + std::to_string(c) + " ended (" + disconnectReasonName(r) + ")");
        onServerDisconnect(c);
    }
    // Erased last, so that an override of onServerDisconnect() can still reach the player object
    // through playerObject().
    players_.erase(c);
}

void NetworkManager::onReliable(ConnectionId c, ByteView bytes) {
    std::string error;
    bool ok = forEachFrame(bytes, error, [&](ByteView m) {
        if (mode_ == Mode::Client) {
            if (c == server_) clientHandle(m);
            return;
        }
        // Looked up again for each frame, because handling one message may end the connection or
        // stop the whole network. After a stop the table is empty and the rest of the packet is
        // skipped.
        auto it = peers_.find(c);
        if (it != peers_.end()) serverHandle(c, it->second, m);
    });
    if (!ok) {
        ++counters_.malformed;
        Log::error("net: a packet from connection " + std::to_string(c) + " refused: " + error);
    }
}

void NetworkManager::onUnsequenced(ConnectionId c, ByteView bytes) {
    if (!unsequenced_) return;
    if (mode_ == Mode::Client) {
        // Unsequenced data is delivered only once the connection is accepted, on the client as on
        // the server. It does not travel with the reliable batches, so nothing orders it relative
        // to spawns or calls.
        if (c == server_ && localConnection_ != kNoConnection) unsequenced_(c, bytes);
        return;
    }
    auto it = peers_.find(c);
    if (it != peers_.end() && it->second.state == Peer::State::Ready) unsequenced_(c, bytes);
}

bool NetworkManager::sendUnsequenced(ConnectionId c, ByteView bytes) {
    if (!transport_) return false;
    // On a client the connection argument is ignored, since the host is the only possible target.
    if (mode_ == Mode::Client) return localConnection_ != kNoConnection && transport_->sendUnsequenced(server_, bytes);
    auto it = peers_.find(c);
    if (it == peers_.end() || it->second.state != Peer::State::Ready) return false;
    return transport_->sendUnsequenced(c, bytes);
}

// --- server side ---

void NetworkManager::serverHandle(ConnectionId from, Peer& peer, ByteView bytes) {
    std::string error;
    std::optional<NetMessage> msg = decodeMessage(bytes, error);
    if (!msg) {
        ++counters_.malformed;
        Log::error("net: a message from connection " + std::to_string(from) + " refused: " + error);
        return;
    }
    if (auto* hello = std::get_if<HelloMsg>(&*msg)) {
        // One hello per connection. A second one would otherwise change the user id after the
        // ticket check and start that check again.
        if (peer.state != Peer::State::AwaitingHello) {
            Log::warning("net: connection " + std::to_string(from) + " introduced itself twice; ignored");
            return;
        }
        handleHello(from, peer, *hello);
        return;
    }
    // Until the connection is accepted, a hello is the only message acted on. Commands, user
    // messages and player requests are dropped rather than kept for later.
    if (peer.state != Peer::State::Ready) {
        Log::warning(std::string("net: a ") + messageKindName(*msg) + " message from connection " +
                     std::to_string(from) + " before it was accepted; dropped");
        return;
    }
    if (auto* cmd = std::get_if<CommandMsg>(&*msg)) {
        NetworkIdentity* id = find(cmd->id);
        if (!id) {
            ++counters_.commandsRefused;
            Log::warning("net: a command from connection " + std::to_string(from) + " for object " +
                         std::to_string(cmd->id) + ", which does not exist; dropped");
            return;
        }
        // The sender is passed along because runCall() compares it with the object's owner before
        // running anything.
        runCall(*id, cmd->component, cmd->call, cmd->args, CallKind::Command, from);
    } else if (auto* um = std::get_if<UserMsg>(&*msg)) {
        auto h = serverHandlers_.find(um->type);
        if (h == serverHandlers_.end()) {
            Log::warning("net: a message of unknown type " + std::to_string(um->type) + " from connection " +
                         std::to_string(from) + "; dropped");
            return;
        }
        WireReader r(um->payload);
        if (!h->second(from, r)) {
            ++counters_.malformed;
            Log::error("net: a message from connection " + std::to_string(from) + " refused: " + r.error());
            return;
        }
        ++counters_.messagesHandled;
        emit("net_message", from, 0, messageName(um->type));
    } else if (std::holds_alternative<PlayerRequestMsg>(*msg)) {
        // Only the first request counts, so repeating it does not run onServerAddPlayer() again.
        if (peer.playerRequested) return;
        peer.playerRequested = true;
        onServerAddPlayer(from);
    } else {
        Log::warning(std::string("net: a client sent a ") + messageKindName(*msg) + " message; dropped");
    }
}

void NetworkManager::handleHello(ConnectionId from, Peer& peer, const HelloMsg& m) {
    // The version is part of the registration hash as well, but testing it first gives a reason
    // that names both versions instead of two unequal hashes.
    if (m.protocol != kProtocolVersion) {
        refuse(from, "protocol version " + std::to_string(m.protocol) + ", the host speaks " +
                         std::to_string(kProtocolVersion));
        return;
    }
    uint64_t mine = registrationHash();
    if (m.registrationHash != mine) {
        char text[128];
        std::snprintf(text, sizeof text, "registration tables differ (host %016llx, client %016llx): a different build",
                      (unsigned long long)mine, (unsigned long long)m.registrationHash);
        refuse(from, text);
        return;
    }
    peer.userId = m.userId;
    // State and token have to be set before the verifier is called, because it may answer at once
    // from inside that call, and the answer is accepted only in the Verifying state.
    peer.state = Peer::State::Verifying;
    peer.since = now();
    // The manager's own check, else the world's (the lobby's, when the runtime has one).
    const Verifier& verify = verifier_ ? verifier_ : worldVerifier(world());
    if (!verify) {
        accept(from);  // a direct address: every ticket is accepted
        return;
    }
    // A fresh number for each check. If the connection ends and its id is used again while an
    // answer is outstanding, the old answer carries the old token and is ignored.
    uint64_t token = nextToken_++;
    peer.token = token;
    ConnectRequest req{from, m.userId, m.ticket, transport_->stats(from).address};
    // The answer may come after the manager is destroyed. The weak pointer has then expired, and
    // the callback returns before it touches any member.
    std::weak_ptr<bool> alive = alive_;
    verify(req, [this, alive, from, token](bool ok, const std::string& reason) {
        if (alive.expired()) return;
        auto it = peers_.find(from);
        if (it == peers_.end() || it->second.token != token || it->second.state != Peer::State::Verifying) return;
        if (ok)
            accept(from);
        else
            refuse(from, reason.empty() ? "the ticket was refused" : reason);
    });
}

void NetworkManager::accept(ConnectionId c) {
    auto it = peers_.find(c);
    if (it == peers_.end()) return;
    it->second.state = Peer::State::Ready;
    Bytes& m = messageScratch();
    encodeMessage(WelcomeMsg{c}, m);
    queueTo(c, m);
    // The world as it is, in spawn order, between the markers.
    m.clear();
    // With three live objects the client receives the welcome, a begin marker with the count 3,
    // three spawns and the end marker. It holds back the start notifications until that last
    // marker.
    encodeMessage(SpawnBeginMsg{uint32_t(objects_.size())}, m);
    queueTo(c, m);
    for (auto& [id, ref] : objects_)
        if (NetworkIdentity* ni = ref.get()) {
            Bytes& s = messageScratch();
            encodeSpawn(*ni, s);
            queueTo(c, s);
        }
    Bytes& e = messageScratch();
    encodeMessage(SpawnEndMsg{}, e);
    queueTo(c, e);
    // Joins ready_ only after the snapshot is queued. Whatever onServerConnect() spawns then
    // reaches the client once, as an ordinary spawn behind the end marker. Field changes still
    // waiting for a flush are already in the snapshot and are sent again, with the same values.
    ready_.push_back(c);
    Log::info("net: connection " + std::to_string(c) + " accepted (user " + std::to_string(it->second.userId) + ")");
    emit("net_connect", c, 0, std::to_string(it->second.userId));
    onServerConnect(c);
}

void NetworkManager::refuse(ConnectionId c, const std::string& reason) {
    Log::warning("net: connection " + std::to_string(c) + " refused: " + reason);
    emit("net_refused", c, 0, reason);
    Bytes& m = messageScratch();
    // The client gets the reason cut to the length limit; the log and the event above keep it
    // whole.
    encodeMessage(RefuseMsg{reason.substr(0, kMaxReason)}, m);
    queueTo(c, m);
    auto it = peers_.find(c);
    if (it != peers_.end() && !it->second.batch.empty()) {
        // Sent now instead of at the next flush, because the disconnect below would otherwise come
        // before the message that explains it.
        transport_->send(c, it->second.batch);
        it->second.batch.clear();
    }
    transport_->disconnect(c);  // after the refusal has gone out
}

void NetworkManager::onServerAddPlayer(ConnectionId c) {
    // A negative template means no automatic player. The game then overrides this hook or calls
    // addPlayerForConnection() itself.
    if (settings_.playerTemplate < 0) return;
    GameObject* obj = instantiate(uint32_t(settings_.playerTemplate));
    if (obj) addPlayerForConnection(c, obj);
}

void NetworkManager::onServerDisconnect(ConnectionId c) {
    // Gathered first, because destroy() erases from objects_ and would upset the loop. Objects
    // that were given to another owner before the disconnect stay.
    std::vector<GameObject*> owned;
    for (auto& [id, ref] : objects_)
        if (NetworkIdentity* ni = ref.get(); ni && ni->owner() == c) owned.push_back(&ni->gameObject());
    for (GameObject* g : owned) destroy(g);
}

// --- objects ---

GameObject* NetworkManager::instantiate(uint32_t templateId, GameObject* parent) {
    auto it = templates_.find(templateId);
    if (it == templates_.end()) {
        Log::error("net: no template " + std::to_string(templateId));
        return nullptr;
    }
    const TemplateFn& build = it->second.build;
    // Used by the server and by clients, so both build the same tree. The identity is added after
    // the builder has run and remembers the template id, which is what a spawn message sends in
    // place of the object's structure. Until spawn() the object is local and has no network id.
    GameObject* obj = world().instantiate(
        [&](GameObject& root) {
            build(root);
            auto* ni = root.addComponent<NetworkIdentity>();
            ni->templateId_ = templateId;
            ni->manager_ = this;
        },
        it->second.name, parent);
    return obj;
}

GameObject* NetworkManager::spawnRoot() const {
    // Found by name on each peer separately. The wire carries only a flag saying that the object
    // sits under it.
    return settings_.spawnRootName.empty() ? nullptr : world().find(settings_.spawnRootName);
}

void NetworkManager::encodeSpawn(NetworkIdentity& id, Bytes& out) {
    WireWriter w(out);
    beginMessage(w, MessageKind::Spawn);
    w.varint(id.netId_);
    w.varint(id.templateId_);
    // Shifted by one so that 0 can mean no owner: connection 0 is written as 1 and connection 3 as
    // 4.
    w.varint(id.owner_ == kNoConnection ? 0 : uint64_t(id.owner_) + 1);
    GameObject& g = id.gameObject();
    GameObject* root = spawnRoot();
    bool under = root && g.parent() == root;
    // Bit 1 marks a player object and bit 2 an object directly under the spawn root, so a player
    // under the root gives 3. An object with any other parent travels without that bit, and
    // clients create it with no parent.
    w.u8(uint8_t((id.player_ ? 1 : 0) | (under ? 2 : 0)));
    writeValue(w, g.transform().localPosition());
    writeValue(w, g.transform().localRotation());
    // A second buffer is needed because the caller's output is usually the message scratch itself.
    // The full fields of all components are written back to back with no index between them, so
    // the reader relies on having the same components in the same order.
    Bytes& state = scratchDelta_;
    state.clear();
    WireWriter sw(state);
    for (NetworkBehaviour* b : id.behaviours_)
        if (b) b->writeFields(sw, b->allFieldsMask());
    w.bytes(state);
}

bool NetworkManager::spawn(GameObject* obj, ConnectionId owner) {
    if (!isServer()) {
        Log::error("net: only the server spawns objects");
        return false;
    }
    NetworkIdentity* id = obj ? obj->getComponent<NetworkIdentity>() : nullptr;
    if (!id) {
        Log::error("net: an object not made from a registered template cannot be spawned");
        return false;
    }
    // Spawning twice is harmless, but the owner passed the second time is ignored.
    // addPlayerForConnection() therefore sets the ownership in a separate step.
    if (id->spawned()) return true;
    id->netId_ = nextId_++;
    id->manager_ = this;
    id->server_ = true;
    id->client_ = mode_ == Mode::Host;
    id->localConnection_ = localConnection_;
    id->owner_ = owner;
    id->collectBehaviours();
    // The spawn message carries the full field values, so changes made before this point need no
    // message of their own.
    for (NetworkBehaviour* b : id->behaviours_)
        if (b) b->clearDirty();
    objects_[id->netId_] = id;
    ++counters_.spawns;
    Bytes& m = messageScratch();
    encodeSpawn(*id, m);
    queueToReady(m);
    emit("net_spawn", owner, id->netId_, templates_.count(id->templateId_) ? templates_[id->templateId_].name : "");
    // Runs after the spawn is queued. Calls made here, and field changes flushed later, therefore
    // reach the clients behind the object they refer to.
    for (NetworkBehaviour* b : id->behaviours_)
        if (b) b->onStartServer();
    // On a host the same object also serves as the client's copy, so the client notifications run
    // here. Remote clients run theirs when the spawn message arrives.
    if (mode_ == Mode::Host) {
        startOnClient(*id);
        notifyAuthority(*id);
    }
    return true;
}

void NetworkManager::destroy(GameObject* obj) {
    if (!obj) return;
    if (!isServer()) {
        Log::error("net: only the server destroys replicated objects");
        return;
    }
    NetworkIdentity* id = obj->getComponent<NetworkIdentity>();
    if (id && id->spawned()) {
        // Kept aside because the identity's id is zeroed before the event is emitted.
        NetId nid = id->netId_;
        Bytes& m = messageScratch();
        encodeMessage(DestroyMsg{nid}, m);
        queueToReady(m);
        objects_.erase(nid);
        // Forgets the player entry that points at this object, so its connection can be given a
        // new player with addPlayerForConnection().
        for (auto it = players_.begin(); it != players_.end();)
            it = it->second == nid ? players_.erase(it) : std::next(it);
        if (id->isClient())
            for (NetworkBehaviour* b : id->behaviours_)
        if (b) b->onStopClient();
        // Cleared only after the stop notifications, so they can still read the id. From here on
        // identityGone() ignores the object, and no second destroy message goes out.
        id->netId_ = 0;
        ++counters_.destroys;
        emit("net_destroy", kNoConnection, nid, obj->name());
    }
    world().destroy(obj);
}

void NetworkManager::identityGone(NetworkIdentity& id) {
    // Destroyed by other means (with its parent, a scene change): the clients hear of it too.
    if (!id.spawned()) return;
    auto it = objects_.find(id.netId_);
    // Acts only if the table really holds this identity under that id. The id is also zeroed at
    // the end, which makes a repeated call do nothing.
    if (it == objects_.end() || it->second.get() != &id) return;
    if (isServer()) {
        Bytes& m = messageScratch();
        encodeMessage(DestroyMsg{id.netId_}, m);
        queueToReady(m);
        for (auto p = players_.begin(); p != players_.end();)
            p = p->second == id.netId_ ? players_.erase(p) : std::next(p);
    }
    objects_.erase(it);
    id.netId_ = 0;
}

// Only the id is queued, not a pointer, so an object destroyed before the flush is simply not
// found there.
void NetworkManager::identityDirty(NetworkIdentity& id) { dirty_.push_back(id.netId_); }

void NetworkManager::flushDirty() {
    for (NetId nid : dirty_) {
        auto it = objects_.find(nid);
        NetworkIdentity* id = it == objects_.end() ? nullptr : it->second.get();
        if (!id) continue;
        // Reset before the fields are looked at, so that the next change can put the object in the
        // queue again.
        id->dirtyQueued_ = false;
        // Counted in a first pass because the number is written ahead of the entries. If
        // components 0 and 2 changed, the message holds the object id, the count 2, then index,
        // mask and values for each of the two.
        size_t changed = 0;
        for (NetworkBehaviour* b : id->behaviours_)
            if (b && b->dirtyMask()) ++changed;
        if (!changed) continue;
        Bytes& m = messageScratch();
        WireWriter w(m);
        beginMessage(w, MessageKind::Fields);
        w.varint(nid);
        w.varint(changed);
        for (NetworkBehaviour* b : id->behaviours_) {
            uint64_t mask = b ? b->dirtyMask() : 0;
            if (!mask) continue;
            w.varint(b->componentIndex());
            w.varint(mask);
            b->writeFields(w, mask);
            // Cleared as soon as the values are written, so the next flush sends only what has
            // changed since.
            b->clearDirty();
        }
        queueToReady(m);
    }
    dirty_.clear();
}

void NetworkManager::setOwnership(NetworkIdentity& id, ConnectionId owner, bool player) {
    // When nothing changes, no message is sent and no notification runs.
    if (id.owner_ == owner && id.player_ == player) return;
    id.owner_ = owner;
    id.player_ = player;
    Bytes& m = messageScratch();
    encodeMessage(OwnerMsg{id.netId_, owner, player}, m);
    queueToReady(m);
    if (mode_ == Mode::Host) notifyAuthority(id);
}

bool NetworkManager::addPlayerForConnection(ConnectionId c, GameObject* obj) {
    if (!isServer()) {
        Log::error("net: only the server adds players");
        return false;
    }
    // The host's local connection is never in ready_, so it needs a test of its own.
    bool known = (mode_ == Mode::Host && c == kLocalConnection) ||
                 std::find(ready_.begin(), ready_.end(), c) != ready_.end();
    if (!known) {
        Log::error("net: no accepted connection " + connectionName(c) + " to add a player for");
        return false;
    }
    if (players_.count(c)) {
        Log::error("net: connection " + std::to_string(c) + " has a player object already; replace it instead");
        return false;
    }
    if (!spawn(obj, c)) return false;
    NetworkIdentity* id = obj->getComponent<NetworkIdentity>();
    // For a new object spawn() has already set the owner, so this step adds the player flag. On a
    // host the authority notification has then run inside spawn(), and only the local player
    // notification follows here. For an object spawned earlier it also moves the ownership.
    setOwnership(*id, c, true);
    players_[c] = id->netId_;
    return true;
}

bool NetworkManager::replacePlayerForConnection(ConnectionId c, GameObject* obj, bool keepAuthority) {
    if (!isServer()) {
        Log::error("net: only the server replaces players");
        return false;
    }
    auto old = players_.find(c);
    if (old == players_.end()) return addPlayerForConnection(c, obj);
    // Spawned without an owner, so the new object gains owner and player flag together below,
    // after the previous one has lost its flag. At no moment do two objects count as this
    // connection's player.
    if (!spawn(obj, kNoConnection)) return false;
    NetworkIdentity* next = obj->getComponent<NetworkIdentity>();
    // The previous object is not destroyed. It becomes an ordinary object, still owned by the
    // connection when keepAuthority is set and by nobody otherwise. Passing the current player
    // again leaves it as it is.
    if (NetworkIdentity* prev = find(old->second); prev && prev != next)
        setOwnership(*prev, keepAuthority ? c : kNoConnection, false);
    setOwnership(*next, c, true);
    players_[c] = next->netId_;
    return true;
}

GameObject* NetworkManager::playerObject(ConnectionId c) const {
    auto it = players_.find(c);
    NetworkIdentity* id = it == players_.end() ? nullptr : find(it->second);
    return id ? &id->gameObject() : nullptr;
}

NetworkIdentity* NetworkManager::find(NetId id) const {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second.get();
}

std::vector<NetworkIdentity*> NetworkManager::objects() const {
    std::vector<NetworkIdentity*> out;
    for (auto& [id, ref] : objects_)
        if (NetworkIdentity* ni = ref.get()) out.push_back(ni);
    return out;
}

std::vector<ConnectionId> NetworkManager::connections() const {
    std::vector<ConnectionId> out;
    // The local client is added by hand because it has no peer entry. Connections still in their
    // handshake are left out.
    if (mode_ == Mode::Host) out.push_back(kLocalConnection);
    out.insert(out.end(), ready_.begin(), ready_.end());
    return out;
}

uint64_t NetworkManager::userIdOf(ConnectionId c) const {
    if (c == kLocalConnection && mode_ == Mode::Host) return settings_.userId;
    auto it = peers_.find(c);
    // 0 stands for an unknown connection. During the ticket check the value is only what the
    // client claimed in its hello.
    return it == peers_.end() ? 0 : it->second.userId;
}

ConnectionStats NetworkManager::connectionStats(ConnectionId c) const {
    if (!transport_) return {};
    // A client has just one connection, so it returns the statistics of its link to the host
    // whatever id is passed.
    return transport_->stats(mode_ == Mode::Client ? server_ : c);
}

// --- calls and messages ---

void NetworkManager::sendCall(NetworkBehaviour& from, CallKind kind, CallId call, const Bytes& args) {
    // The component must belong to an object with an identity; there is no null check here.
    NetworkIdentity& id = *from.identity();
    if (kind == CallKind::Command) {
        if (mode_ == Mode::Host) {
            // The host's command takes the same path as a remote one, so the ownership test
            // applies to it as well. It runs before sendCommand() returns, not in a later frame.
            runCall(id, from.componentIndex(), call.hash, args, CallKind::Command, kLocalConnection);
        } else if (mode_ == Mode::Client && localConnection_ != kNoConnection) {
            Bytes& m = messageScratch();
            WireWriter w(m);
            beginMessage(w, MessageKind::Command);
            w.varint(id.netId_);
            w.varint(from.componentIndex());
            w.u32(call.hash);
            w.bytes(args);
            queueToServer(m);
        } else {
            Log::error("net: a command needs a client connected to a server; not sent");
        }
        return;
    }
    if (!isServer()) {
        Log::error("net: only the server sends calls to the clients; not sent");
        return;
    }
    Bytes& m = messageScratch();
    WireWriter w(m);
    beginMessage(w, MessageKind::ClientCall);
    w.varint(id.netId_);
    w.varint(from.componentIndex());
    w.u32(call.hash);
    w.bytes(args);
    queueToReady(m);
    // Runs locally only after the message is queued for the others. Calls that the local run sends
    // in turn are then behind this one for remote clients, and the scratch buffer is free for
    // them.
    if (mode_ == Mode::Host) runCall(id, from.componentIndex(), call.hash, args, CallKind::ClientCall, kLocalConnection);
}

void NetworkManager::runCall(NetworkIdentity& id, uint32_t component, uint32_t call, ByteView args, CallKind kind,
                             ConnectionId from) {
    const NetCalls::Entry* entry = NetCalls::find(call);
    auto refuse = [&](const std::string& why) {
        if (kind == CallKind::Command) ++counters_.commandsRefused;
        else ++counters_.malformed;
        Log::warning("net: a call on object " + std::to_string(id.netId_) + " from connection " + connectionName(from) +
                     " refused: " + why);
    };
    // The kind has to match too, so a client cannot name the identifier of a client call in a
    // command and have it run on the server.
    if (!entry || entry->kind != kind) return refuse("no such call (" + std::to_string(call) + ")");
    if (component >= id.behaviours_.size() || !id.behaviours_[component])
        return refuse("no replicated component " + std::to_string(component));
    // Tested against the server's own record of the owner, so a command still under way when the
    // ownership moved is refused. Client calls skip the test, as they come from the server.
    if (kind == CallKind::Command && id.owner_ != from)
        return refuse("'" + entry->name + "' needs the object's owner, which is connection " + connectionName(id.owner_));
    WireReader r(args);
    // The invoker decodes the arguments and checks for leftover bytes before it calls the method,
    // so malformed input never leads to a call with half its arguments.
    if (!entry->invoke(*id.behaviours_[component], r)) return refuse("'" + entry->name + "': " + r.error());
    if (kind == CallKind::Command) ++counters_.commandsRun;
    else ++counters_.clientCallsRun;
    emit("net_call", from, id.netId_, entry->name);
}

bool NetworkManager::sendUserToServer(uint32_t type, const Bytes& payload) {
    if (type == 0) {
        Log::error("net: a message of a type never registered; not sent");
        return false;
    }
    if (mode_ == Mode::Host) {
        auto h = serverHandlers_.find(type);
        if (h == serverHandlers_.end()) return false;
        WireReader r(payload);
        // On the host, true means that a handler was found and called, not that it accepted the
        // payload. Remotely, true means only that the message was queued.
        if (h->second(kLocalConnection, r)) ++counters_.messagesHandled;
        return true;
    }
    if (mode_ != Mode::Client || localConnection_ == kNoConnection) {
        Log::error("net: a message to the server needs a client connected to one; not sent");
        return false;
    }
    Bytes& m = messageScratch();
    WireWriter w(m);
    beginMessage(w, MessageKind::Message);
    w.u32(type);
    w.bytes(payload);
    queueToServer(m);
    return true;
}

void NetworkManager::sendUserToAll(uint32_t type, const Bytes& payload) {
    if (type == 0 || !isServer()) {
        Log::error(type == 0 ? "net: a message of a type never registered; not sent"
                             : "net: only the server sends messages to every client; not sent");
        return;
    }
    Bytes& m = messageScratch();
    WireWriter w(m);
    beginMessage(w, MessageKind::Message);
    w.u32(type);
    w.bytes(payload);
    queueToReady(m);
    if (mode_ == Mode::Host) {
        auto h = clientHandlers_.find(type);
        WireReader r(payload);
        if (h != clientHandlers_.end() && h->second(kLocalConnection, r)) ++counters_.messagesHandled;
    }
}

bool NetworkManager::sendUserToClient(ConnectionId c, uint32_t type, const Bytes& payload) {
    // Fails without a log entry, unlike the other send functions, so the caller has to look at the
    // result.
    if (type == 0 || !isServer()) return false;
    if (mode_ == Mode::Host && c == kLocalConnection) {
        auto h = clientHandlers_.find(type);
        WireReader r(payload);
        return h != clientHandlers_.end() && h->second(kLocalConnection, r);
    }
    if (std::find(ready_.begin(), ready_.end(), c) == ready_.end()) return false;
    Bytes& m = messageScratch();
    WireWriter w(m);
    beginMessage(w, MessageKind::Message);
    w.u32(type);
    w.bytes(payload);
    queueTo(c, m);
    return true;
}

// --- client side ---

void NetworkManager::clientHandle(ByteView bytes) {
    std::string error;
    std::optional<NetMessage> msg = decodeMessage(bytes, error);
    if (!msg) {
        ++counters_.malformed;
        Log::error("net: a message from the host refused: " + error);
        return;
    }
    if (auto* w = std::get_if<WelcomeMsg>(&*msg)) {
        // The first welcome counts and later ones are ignored. A set localConnection_ is the
        // client's sign of being accepted, and it is tested before sending and before handling any
        // other message.
        if (localConnection_ != kNoConnection) return;
        localConnection_ = w->connection;
        Log::info("net: accepted by the host as connection " + std::to_string(localConnection_));
        onStartClient();
        return;
    }
    if (auto* r = std::get_if<RefuseMsg>(&*msg)) {
        // Handled ahead of the welcome test because a refusal comes in place of a welcome. The
        // text is kept until the disconnect that follows, where it becomes the reason given to the
        // game.
        refusal_ = "refused: " + r->reason;
        Log::warning("net: the host " + refusal_);
        emit("net_refused", kNoConnection, 0, r->reason);
        return;
    }
    if (localConnection_ == kNoConnection) {
        Log::warning(std::string("net: a ") + messageKindName(*msg) + " message before the welcome; dropped");
        return;
    }
    std::visit(
        [&](auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, SpawnBeginMsg>) {
                inWorldBatch_ = true;
                batchSpawned_.clear();
            } else if constexpr (std::is_same_v<T, SpawnEndMsg>) {
                // Every object is here now: references resolve, starts run in spawn order.
                inWorldBatch_ = false;
                // Moved out first, so that the notifications below work on a list of their own.
                // Each object is looked up again by id, because an earlier notification may have
                // removed it.
                std::vector<NetId> started = std::move(batchSpawned_);
                batchSpawned_.clear();
                for (NetId nid : started)
                    if (NetworkIdentity* id = find(nid)) startOnClient(*id);
                for (NetId nid : started)
                    if (NetworkIdentity* id = find(nid)) notifyAuthority(*id);
                clientReady_ = true;
                Bytes& out = messageScratch();
                // The player is requested only now, so its spawn arrives after the snapshot and is
                // started at once, with the rest of the world in place.
                encodeMessage(PlayerRequestMsg{}, out);
                queueToServer(out);
            } else if constexpr (std::is_same_v<T, SpawnMsg>) {
                clientSpawn(m);
            } else if constexpr (std::is_same_v<T, DestroyMsg>) {
                clientDestroy(m.id);
            } else if constexpr (std::is_same_v<T, FieldsMsg>) {
                NetworkIdentity* id = find(m.id);
                if (!id) {
                    Log::warning("net: fields for object " + std::to_string(m.id) + ", which is not here; dropped");
                    return;
                }
                if (!applyFields(*id, m.delta)) ++counters_.malformed;
            } else if constexpr (std::is_same_v<T, OwnerMsg>) {
                clientOwner(m);
            } else if constexpr (std::is_same_v<T, ClientCallMsg>) {
                NetworkIdentity* id = find(m.id);
                if (!id) {
                    Log::warning("net: a call for object " + std::to_string(m.id) + ", which is not here; dropped");
                    return;
                }
                runCall(*id, m.component, m.call, m.args, CallKind::ClientCall, server_);
            } else if constexpr (std::is_same_v<T, UserMsg>) {
                auto h = clientHandlers_.find(m.type);
                if (h == clientHandlers_.end()) {
                    Log::warning("net: a message of unknown type " + std::to_string(m.type) + "; dropped");
                    return;
                }
                WireReader r(m.payload);
                if (!h->second(server_, r)) {
                    ++counters_.malformed;
                    Log::error("net: a message from the host refused: " + r.error());
                    return;
                }
                ++counters_.messagesHandled;
                emit("net_message", server_, 0, messageName(m.type));
            } else {
                Log::warning(std::string("net: the host sent a ") + messageKindName(*msg) + " message; dropped");
            }
        },
        *msg);
}

void NetworkManager::clientSpawn(const SpawnMsg& m) {
    auto t = templates_.find(m.templateId);
    if (t == templates_.end()) {
        ++counters_.malformed;
        Log::error("net: a spawn of unknown template " + std::to_string(m.templateId) + "; dropped");
        return;
    }
    if (objects_.count(m.id)) {
        Log::warning("net: object " + std::to_string(m.id) + " spawned twice; the second is dropped");
        return;
    }
    GameObject* parent = m.underSpawnRoot ? spawnRoot() : nullptr;
    GameObject* obj = instantiate(m.templateId, parent);
    if (!obj) return;
    obj->transform().setLocalPosition(m.position);
    obj->transform().setLocalRotation(m.rotation);
    NetworkIdentity* id = obj->getComponent<NetworkIdentity>();
    // The component list is needed before the state is read, since the values follow its order
    // without any index.
    id->collectBehaviours();
    WireReader r(m.state);
    for (NetworkBehaviour* b : id->behaviours_)
        if (b && !b->readFields(r, b->allFieldsMask())) break;
    // Catches a failed read as well as leftover bytes, either of which suggests that the trees
    // differ. The object has no network id and is not in objects_ yet, so it can be removed
    // without leaving a trace there.
    if (!r.expectEnd("the spawned state")) {
        ++counters_.malformed;
        Log::error("net: the state of object " + std::to_string(m.id) + " refused: " + r.error());
        world().destroyImmediate(obj);
        return;
    }
    // Identity and field values are complete before any notification runs, so onStartClient() sees
    // the spawned state. The initial values cause no onFieldsChanged() call here.
    id->netId_ = m.id;
    id->client_ = true;
    id->owner_ = m.owner;
    id->player_ = m.player;
    id->localConnection_ = localConnection_;
    objects_[m.id] = id;
    ++counters_.spawns;
    emit("net_spawn", m.owner, m.id, t->second.name);
    if (inWorldBatch_) {
        batchSpawned_.push_back(m.id);
    } else {
        startOnClient(*id);
        notifyAuthority(*id);
    }
}

bool NetworkManager::applyFields(NetworkIdentity& id, ByteView delta) {
    WireReader r(delta);
    size_t n = r.count(id.behaviours_.size());
    // Entries are applied as they are read. If a later one is bad, earlier components keep their
    // new values and have already been notified.
    for (size_t i = 0; i < n && r.ok(); ++i) {
        uint32_t index = r.varint32();
        if (r.ok() && index >= id.behaviours_.size()) r.fail("no replicated component " + std::to_string(index));
        uint64_t mask = r.varint();
        if (!r.ok()) break;
        NetworkBehaviour* b = id.behaviours_[index];
        if (!b) {
            // The length of an entry is known only to the component that reads it, so an entry for
            // a missing component cannot be skipped and the rest of the message is given up.
            r.fail("replicated component " + std::to_string(index) + " is gone here");
            break;
        }
        if (b->readFields(r, mask)) b->onFieldsChanged(mask);
    }
    if (!r.expectEnd("the fields")) {
        Log::error("net: fields of object " + std::to_string(id.netId_) + " refused: " + r.error());
        return false;
    }
    return true;
}

void NetworkManager::clientOwner(const OwnerMsg& m) {
    NetworkIdentity* id = find(m.id);
    if (!id) return;
    id->owner_ = m.owner;
    id->player_ = m.player;
    // While the snapshot is still arriving the object has not started. The new owner is then only
    // stored, and the end of the snapshot sends the notification from the stored values.
    if (id->clientStarted_) notifyAuthority(*id);
}

void NetworkManager::startOnClient(NetworkIdentity& id) {
    if (id.clientStarted_) return;
    id.clientStarted_ = true;
    for (NetworkBehaviour* b : id.behaviours_)
        if (b) b->onStartClient();
}

void NetworkManager::notifyAuthority(NetworkIdentity& id) {
    bool has = id.hasAuthority();
    // Compares with what was last announced, so repeated calls are harmless and a hook runs only
    // on a real change.
    if (has != id.authorityNotified_) {
        id.authorityNotified_ = has;
        for (NetworkBehaviour* b : id.behaviours_)
        if (b) has ? b->onStartAuthority() : b->onStopAuthority();
    }
    bool local = id.isLocalPlayer();
    if (local && !id.localPlayerNotified_)
        for (NetworkBehaviour* b : id.behaviours_)
        if (b) b->onStartLocalPlayer();
    // Falls back to false when the object stops being the local player, so becoming it again later
    // notifies once more. Losing the role has no hook of its own.
    id.localPlayerNotified_ = local;
}

void NetworkManager::clientDestroy(NetId nid) {
    NetworkIdentity* id = find(nid);
    if (!id) return;
    for (NetworkBehaviour* b : id->behaviours_)
        if (b) b->onStopClient();
    // Erased after the stop notifications, so they can still find the object by its id.
    objects_.erase(nid);
    id->netId_ = 0;
    ++counters_.destroys;
    emit("net_destroy", kNoConnection, nid, id->gameObject().name());
    world().destroy(&id->gameObject());
}

void NetworkManager::dropClientObjects() {
    std::vector<GameObject*> gone;
    for (auto& [nid, ref] : objects_)
        if (NetworkIdentity* id = ref.get()) {
            for (NetworkBehaviour* b : id->behaviours_)
        if (b) b->onStopClient();
            // The same steps as for a single destroy, but with no net_destroy event for each
            // object, since the disconnect event stands for all of them.
            id->netId_ = 0;
            gone.push_back(&id->gameObject());
        }
    objects_.clear();
    for (GameObject* g : gone) world().destroy(g);
}

void NetworkManager::emit(const char* type, ConnectionId c, NetId id, std::string_view what) {
    // Returns before the JSON is built, so events cost little while nobody listens. The connection
    // and object keys are left out when there is none.
    if (!EventStream::active()) return;
    nlohmann::json f = {{"what", std::string(what)}};
    if (c != kNoConnection) f["connection"] = c;
    if (id != 0) f["object"] = id;
    EventStream::emit(type, f);
}

}  // namespace tp::net
