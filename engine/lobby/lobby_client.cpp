/*
 * Keeps one TCP connection to a lobby service and turns its framed messages into event stream
 * entries and listener calls. init() connects, may start a local service, and trades a hello for a
 * welcome whose user id marks the client as signed in. Requests are numbered and queued in out_,
 * and pending_ holds what an awaited answer needs. runCallbacks() drains local_, then reads
 * frames; handle() matches them to requests, updates known_, in_ and lastList_, and delivers. A
 * lost connection clears that state and then fails the waiting requests.
 */
#include "engine/lobby/lobby_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/event_stream.h"
#include "engine/core/log.h"
#include "engine/lobby/service_launcher.h"

namespace tp {

namespace {

double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string idText(uint64_t id) { return std::to_string(id); }

bool isLoopback(uint32_t address) { return (address >> 24) == 127; }

}  // namespace

LobbyClient::LobbyClient(LobbyClientSettings settings) : settings_(std::move(settings)) {}

LobbyClient::~LobbyClient() {
    shutdown();
    int status = 0;
    lobbyServiceRunning(servicePid_, status);  // reap it if it already ended
}

// One attempt, bounded by the connect timeout because the socket does not block: connect() reports
// EINPROGRESS and poll() does the waiting. fd_ is set only at the end, so a failed attempt leaves
// it alone and explains itself in why.
bool LobbyClient::connectOnce(std::string& why) {
    auto ip = parseIPv4(settings_.address);
    if (!ip) {
        why = "lobby service address '" + settings_.address + "' is not a dotted IPv4 address";
        return false;
    }
    SocketFd s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!s) {
        why = socketError("socket");
        return false;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(settings_.port);
    a.sin_addr.s_addr = htonl(*ip);
    std::string where = settings_.address + ":" + std::to_string(settings_.port);
    if (::connect(s.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (errno != EINPROGRESS) {
            why = socketError("no lobby service at " + where);
            return false;
        }
        pollfd p{s.get(), POLLOUT, 0};
        int ms = int(settings_.connectTimeoutSeconds * 1000);
        if (::poll(&p, 1, ms) <= 0) {
            why = "no lobby service answers at " + where;
            return false;
        }
        // Writable only means the attempt has ended, perhaps in refusal; SO_ERROR holds its
        // result. That goes into errno because socketError() is passed nothing but the prefix.
        int err = 0;
        socklen_t len = sizeof err;
        getsockopt(s.get(), SOL_SOCKET, SO_ERROR, &err, &len);
        if (err) {
            errno = err;
            why = socketError("no lobby service at " + where);
            return false;
        }
    }
    int one = 1;
    setsockopt(s.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fd_ = std::move(s);
    return true;
}

bool LobbyClient::init() {
    if (initialised()) return true;
    error_.clear();
    std::string why;
    bool connected = connectOnce(why);
    auto ip = parseIPv4(settings_.address);
    // A running service is tried first. One is started only for a loopback address; for any other
    // the connect failure in why stands as the error.
    if (!connected && settings_.startService && ip && isLoopback(*ip)) {
        std::string program =
            settings_.serviceProgram.empty() ? defaultLobbyServiceProgram() : settings_.serviceProgram;
        pid_t pid = 0;
        std::string startError =
            startLobbyService(program, settings_.address, settings_.port, settings_.serviceIdleExitSeconds, pid);
        if (!startError.empty()) {
            why = startError;
        } else {
            servicePid_ = pid;
            Log::info("started the lobby service " + program + " (pid " + std::to_string(pid) + ") on " +
                      settings_.address + ":" + std::to_string(settings_.port));
            // The new process needs time before it listens, so connecting is retried about every
            // 10 ms against a fresh deadline: at most some 300 tries in the default 3 seconds.
            double until = nowSeconds() + settings_.connectTimeoutSeconds;
            int status = 0;
            while (!connected && nowSeconds() < until) {
                if (!lobbyServiceRunning(servicePid_, status)) {
                    // Another game may have started one on this port at the same time.
                    connected = connectOnce(why);
                    if (!connected)
                        why = "the lobby service ended at start with status " + std::to_string(status) +
                              " (is port " + std::to_string(settings_.port) + " in use?)";
                    servicePid_ = 0;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                connected = connectOnce(why);
            }
        }
    }
    if (!connected || !waitForWelcome(why)) {
        fd_.reset();
        error_ = why;
        Log::error(why);
        return false;
    }
    // Has to follow the welcome: before user_ is set, setPeerPort() stores the port without
    // sending it.
    if (settings_.peerPort) setPeerPort(settings_.peerPort);
    return true;
}

bool LobbyClient::waitForWelcome(std::string& why) {
    LobbyMessage hello;
    hello.type = LobbyMsg::Hello;
    hello.number = kLobbyProtocolVersion;
    hello.port = settings_.peerPort;
    sendRequest(hello, std::nullopt);
    double until = nowSeconds() + settings_.connectTimeoutSeconds;
    while (nowSeconds() < until && fd_) {
        flush();
        pollfd p{fd_.get(), POLLIN, 0};
        ::poll(&p, 1, 20);
        uint8_t buf[4096];
        ssize_t n = ::recv(fd_.get(), buf, sizeof buf, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
        if (n > 0) in_buf_.insert(in_buf_.end(), buf, buf + n);
        if (in_buf_.size() < kFrameHeaderBytes) continue;
        // A frame starts with its body length, low byte first: bytes 0x2C 0x01 give 44 + 256 =
        // 300. Until all 300 have arrived the loop reads on.
        size_t len = size_t(in_buf_[0]) | size_t(in_buf_[1]) << 8;
        if (in_buf_.size() < kFrameHeaderBytes + len) continue;
        std::string err;
        auto m = decodeLobbyBody(std::span<const uint8_t>(in_buf_.data() + 2, len), err);
        in_buf_.erase(in_buf_.begin(), in_buf_.begin() + 2 + len);
        if (m && m->type == LobbyMsg::Welcome) {
            user_ = m->user;
            ticket_ = m->bytes;
            return true;
        }
        why = m && m->type == LobbyMsg::Error ? "lobby service refused: " + m->value
                                              : "lobby service sent no welcome" + (err.empty() ? "" : ": " + err);
        return false;
    }
    why = "lobby service at " + settings_.address + ":" + std::to_string(settings_.port) + " did not answer";
    return false;
}

// Listeners, settings, the last error and the service id survive, so init() can sign in again with
// the same listeners. Waiting requests are dropped unanswered; lostConnection() takes them out
// beforehand for that reason.
void LobbyClient::shutdown() {
    // Quietly: after shutdown nothing calls back.
    fd_.reset();
    user_ = 0;
    ticket_.clear();
    in_buf_.clear();
    out_.clear();
    pending_.clear();
    local_.clear();
    known_.clear();
    in_.clear();
    lastList_.clear();
    filters_.clear();
}

// Ids count up and are not reused, so a delivery's check for a removed listener cannot hit a newer
// one.
int LobbyClient::addCallbacks(LobbyCallbacks callbacks) {
    int id = nextCallbacks_++;
    callbacks_[id] = std::move(callbacks);
    return id;
}

void LobbyClient::removeCallbacks(int id) { callbacks_.erase(id); }

uint32_t LobbyClient::sendRequest(LobbyMessage m, std::optional<Pending> pending) {
    m.request = nextRequest_++;
    // 0 is skipped on wrap, 4294967295 being followed by 1, because handle() reads 0 as a message
    // that answers no request.
    if (nextRequest_ == 0) nextRequest_ = 1;
    writeLobbyFrame(m, out_);
    // Recorded before flush(): if the send fails there, lostConnection() answers whatever is in
    // pending_, this request included.
    if (pending) pending_[m.request] = std::move(*pending);
    flush();
    return m.request;
}

// A send may take only part of out_; the rest stays in order for a later call, and runCallbacks()
// makes one each time while connected. MSG_NOSIGNAL turns a closed peer into an error here instead
// of a SIGPIPE.
void LobbyClient::flush() {
    while (fd_ && !out_.empty()) {
        ssize_t n = ::send(fd_.get(), out_.data(), out_.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
            lostConnection(socketError("lobby service connection"));
            return;
        }
        out_.erase(out_.begin(), out_.begin() + n);
    }
}

void LobbyClient::runCallbacks() {
    int status = 0;
    if (servicePid_ && !lobbyServiceRunning(servicePid_, status)) servicePid_ = 0;
    // Local answers first: they belong to calls made before anything now waiting in the socket.
    while (!local_.empty()) {
        // Taken off the queue before it runs, because the callback may queue more answers, which
        // this loop also runs, or call shutdown(), which clears local_.
        auto fn = std::move(local_.front());
        local_.pop_front();
        fn();
    }
    if (!fd_) return;
    flush();
    readAvailable();
}

// Blocks in steps of up to 10 ms. Calls made by the callbacks count too and can use up the rest of
// the time; requests sent without a Pending, such as setLobbyData(), are not waited for.
bool LobbyClient::waitForAnswers(double seconds) {
    double until = nowSeconds() + seconds;
    runCallbacks();
    while (waitingAnswers() && fd_ && nowSeconds() < until) {
        pollfd p{fd_.get(), POLLIN, 0};
        ::poll(&p, 1, 10);
        runCallbacks();
    }
    runCallbacks();  // local answers left by a lost connection
    return waitingAnswers() == 0;
}

void LobbyClient::readAvailable() {
    uint8_t buf[16384];
    // At most 64 reads of 16384 bytes, 1 MiB, so a busy connection cannot hold one call for ever.
    // A short read means the socket was emptied.
    for (int round = 0; round < 64 && fd_; ++round) {
        ssize_t n = ::recv(fd_.get(), buf, sizeof buf, 0);
        if (n == 0) return lostConnection("the lobby service closed the connection");
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
            return lostConnection(socketError("lobby service connection"));
        }
        in_buf_.insert(in_buf_.end(), buf, buf + n);
        if (size_t(n) < sizeof buf) break;
    }
    size_t pos = 0;
    // fd_ is tested first on each turn: a callback run by handle() may have called shutdown(),
    // which empties in_buf_ and leaves pos past its end.
    while (fd_ && in_buf_.size() - pos >= kFrameHeaderBytes) {
        size_t len = size_t(in_buf_[pos]) | size_t(in_buf_[pos + 1]) << 8;
        if (in_buf_.size() - pos - kFrameHeaderBytes < len) break;
        std::string why;
        auto m = decodeLobbyBody(std::span<const uint8_t>(in_buf_.data() + pos + 2, len), why);
        pos += kFrameHeaderBytes + len;
        if (!m || !isLobbyAnswer(m->type)) {
            // A service that speaks nonsense cannot be trusted with anything after it.
            return lostConnection("lobby service sent a bad message: " + (m ? "a request" : why));
        }
        handle(*m);
    }
    // The handled frames go in one erase; an incomplete one moves to the front for the next read.
    if (fd_) in_buf_.erase(in_buf_.begin(), in_buf_.begin() + pos);
}

void LobbyClient::lostConnection(const std::string& why) {
    Log::error(why);
    EventStream::emit("lobby_error", {{"text", why}});
    error_ = why;
    // Nothing more will answer: the waiting calls hear so now.
    auto waiting = std::move(pending_);
    // shutdown() comes before the failures are delivered: a callback that makes a new call then
    // finds initialised() false, and its answer goes into local_, already cleared, for a later
    // runCallbacks().
    shutdown();
    for (auto& [id, p] : waiting) fail(p, true);
}

void LobbyClient::fail(const Pending& p, bool connectionLost) {
    switch (p.kind) {
        case Kind::Create:
            deliverCreated({connectionLost ? LobbyResult::NoConnection : LobbyResult::Fail, 0});
            break;
        case Kind::Join: deliverEntered({p.lobby, LobbyEnterResponse::Error}); break;
        case Kind::List:
            lastList_.clear();
            deliverMatchList({0});
            break;
        case Kind::Resolve:
            if (p.resolved) p.resolved(std::nullopt);
            break;
        case Kind::Verify:
            if (p.verified) p.verified(false, "the lobby service is unreachable");
            break;
    }
}

void LobbyClient::handle(const LobbyMessage& m) {
    std::optional<Pending> p;
    // Takes the request out first, so it is answered once. An error for a request sent without a
    // Pending is only logged and put on the event stream.
    if (m.request) {
        auto it = pending_.find(m.request);
        if (it != pending_.end()) {
            p = std::move(it->second);
            pending_.erase(it);
        }
    }
    switch (m.type) {
        case LobbyMsg::Error:
            Log::warning("lobby service: " + m.value);
            EventStream::emit("lobby_error", {{"code", m.code}, {"text", m.value}});
            if (p) fail(*p, false);
            return;
        // A successful create is put back into pending_ as a join of the new lobby.
        // waitingAnswers() therefore stays above 0 until the enter arrives, and a connection lost
        // in between is reported as a failed enter.
        case LobbyMsg::LobbyCreated:
            if (!m.lobbies.empty()) {
                absorb(m.lobbies[0]);
                in_.insert(m.lobbies[0].id);
            }
            // The create's answer continues with LobbyEnter under the same number.
            if (p && m.code == uint8_t(LobbyResult::Ok)) pending_[m.request] = Pending(Kind::Join, m.lobbies[0].id);
            return deliverCreated({LobbyResult(m.code), m.lobbies.empty() ? 0 : m.lobbies[0].id});
        case LobbyMsg::LobbyEnter:
            if (!m.lobbies.empty()) {
                absorb(m.lobbies[0]);
                in_.insert(m.lobby);
            }
            return deliverEntered({m.lobby, LobbyEnterResponse(m.code)});
        // The order of the answer is kept for getLobbyByIndex(). Pruning waits until lastList_ is
        // filled, or the lobbies just absorbed would be dropped.
        case LobbyMsg::LobbyMatchList:
            lastList_.clear();
            for (auto& info : m.lobbies) {
                absorb(info);
                lastList_.push_back(info.id);
            }
            pruneKnown();
            return deliverMatchList({uint32_t(m.lobbies.size())});
        case LobbyMsg::LobbyDataUpdate:
            // Only about lobbies this user is in or has listed; anything else is stale.
            if (!in_.count(m.lobby)) return;
            absorb(m.lobbies[0]);
            return deliverDataUpdate({m.lobby, m.user, true});
        case LobbyMsg::JoinRequested: return deliverJoinRequested({m.lobby, m.user});
        case LobbyMsg::PeerAddress:
            if (p && p->resolved) {
                if (m.code)
                    p->resolved(PeerAddress{formatIPv4(m.address), m.port});
                else
                    p->resolved(std::nullopt);
            }
            return;
        case LobbyMsg::TicketVerdict:
            if (p && p->verified) p->verified(m.code != 0, m.value);
            return;
        default: return;
    }
}

// Stores the service's record whole, unless this user owns the lobby in both copies: then data and
// joinable stay local while the member count and the rest are taken. A "Code" set in the created
// callback thus outlives an enter sent before the service saw it.
void LobbyClient::absorb(const LobbyInfo& info) {
    auto it = known_.find(info.id);
    if (it != known_.end() && it->second.owner == user_ && info.owner == user_) {
        // Only the owner writes, so its own writes are newer than any state
        // still on the way (the enter that follows a create precedes the
        // data written when it was created).
        LobbyInfo merged = info;
        merged.data = std::move(it->second.data);
        merged.joinable = it->second.joinable;
        it->second = std::move(merged);
        return;
    }
    known_[info.id] = info;
}

// Bounds known_ to lobbies joined or in the last list. With 1, 2 and 3 known, 1 joined and 3
// listed, 2 is erased.
void LobbyClient::pruneKnown() {
    std::set<uint64_t> keep(in_.begin(), in_.end());
    keep.insert(lastList_.begin(), lastList_.end());
    for (auto it = known_.begin(); it != known_.end();) it = keep.count(it->first) ? std::next(it) : known_.erase(it);
}

// Delivery: the event first, so a listener's own events follow it in the stream.
void LobbyClient::deliverCreated(const LobbyCreated& n) {
    EventStream::emit("lobby_created", {{"result", lobbyResultName(n.result)}, {"lobby", idText(n.lobby)}});
    // Walks a copy since a listener may add or remove listeners, which would disturb the loop. The
    // look-up in callbacks_ skips one removed earlier in this delivery; one added during it first
    // hears the next. The other deliveries work the same way.
    auto copy = callbacks_;
    for (auto& [id, c] : copy)
        if (c.created && callbacks_.count(id)) c.created(n);
}

void LobbyClient::deliverEntered(const LobbyEnter& n) {
    EventStream::emit("lobby_enter", {{"lobby", idText(n.lobby)}, {"response", enterResponseName(n.response)}});
    auto copy = callbacks_;
    for (auto& [id, c] : copy)
        if (c.entered && callbacks_.count(id)) c.entered(n);
}

void LobbyClient::deliverMatchList(const LobbyMatchList& n) {
    nlohmann::json lobbies = nlohmann::json::array();
    // Each listed id was absorbed into known_ before this runs, so the look-up finds its record; a
    // failed list arrives here with lastList_ empty.
    for (uint64_t id : lastList_) {
        const LobbyInfo& info = known_[id];
        const std::string* code = info.find("Code");
        lobbies.push_back({{"lobby", idText(id)},
                           {"members", info.members},
                           {"limit", info.memberLimit},
                           {"code", code ? *code : std::string()}});
    }
    EventStream::emit("lobby_match_list", {{"count", n.lobbiesMatching}, {"lobbies", lobbies}});
    auto copy = callbacks_;
    for (auto& [id, c] : copy)
        if (c.matchList && callbacks_.count(id)) c.matchList(n);
}

void LobbyClient::deliverDataUpdate(const LobbyDataUpdate& n) {
    EventStream::emit("lobby_data_update", {{"lobby", idText(n.lobby)}, {"member", idText(n.member)}});
    auto copy = callbacks_;
    for (auto& [id, c] : copy)
        if (c.dataUpdate && callbacks_.count(id)) c.dataUpdate(n);
}

void LobbyClient::deliverJoinRequested(const GameLobbyJoinRequested& n) {
    EventStream::emit("lobby_join_requested", {{"lobby", idText(n.lobby)}, {"friend", idText(n.friendId)}});
    auto copy = callbacks_;
    for (auto& [id, c] : copy)
        if (c.joinRequested && callbacks_.count(id)) c.joinRequested(n);
}

}  // namespace tp
