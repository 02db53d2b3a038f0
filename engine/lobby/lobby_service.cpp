/*
 * Runs the transport side of a TCP lobby server: it listens, accepts, cuts the byte stream into
 * frames and writes the answers. start() must succeed before poll() does anything. Within a round,
 * input passes through readFrom() and handleFrame() to hello() or handleRequest(), and answers
 * collect in Connection::out until the write pass that follows. conns_ owns the connections, while
 * users_ maps signed-in ids to the same objects. drop() only marks a connection dead; poll()
 * deletes it at the end of the round, so pointers held by epoll events and loops stay valid.
 */
#include "engine/lobby/lobby_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>

#include "engine/core/log.h"
#include "engine/lobby/lobby_service_connection.h"

namespace tp {

namespace {

double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

constexpr size_t kReadChunk = 16384;
// Unauthenticated connections that send this many bad frames are closed.
constexpr int kMaxBadFramesBeforeHello = 3;

}  // namespace

// settings_ is declared before table_ and so is initialized first; the limits must come from
// settings_, as the parameter is already moved from.
LobbyService::LobbyService(LobbyServiceSettings settings) : settings_(std::move(settings)), table_(settings_.table) {
    std::random_device rd;
    // The remainder is at most 0x7ffffffe, so the first account number lies in 1 to 0x7fffffff and
    // is never 0.
    nextAccount_ = 1 + (rd() % 0x7fffffffu);
    idleSince_ = nowSeconds();
}

// Defined here because destroying conns_ needs the complete Connection type, which the class
// header only declares.
LobbyService::~LobbyService() = default;

std::string LobbyService::start() {
    auto ip = parseIPv4(settings_.address);
    if (!ip) return "lobby service address '" + settings_.address + "' is not a dotted IPv4 address";
    SocketFd s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s) return socketError("socket");
    int one = 1;
    // Lets a restarted service bind while old connections on the port are still in TIME_WAIT.
    setsockopt(s.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(settings_.port);
    a.sin_addr.s_addr = htonl(*ip);
    if (::bind(s.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return socketError("cannot listen on " + settings_.address + ":" + std::to_string(settings_.port));
    if (::listen(s.get(), 128) != 0) return socketError("listen");
    // With port 0 the kernel picked one at bind; reading the address back gives port() the real
    // number.
    socklen_t len = sizeof a;
    getsockname(s.get(), reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // accept() loops until no connection is pending; on a blocking socket that last call would
    // hang the only thread.
    setNonBlocking(s.get());
    SocketFd ep(::epoll_create1(EPOLL_CLOEXEC));
    if (!ep) return socketError("epoll");
    epoll_event ev{};
    ev.events = EPOLLIN;
    // A null pointer marks the listening socket; client sockets carry their Connection.
    ev.data.ptr = nullptr;
    if (epoll_ctl(ep.get(), EPOLL_CTL_ADD, s.get(), &ev) != 0) return socketError("epoll");
    // Stored only once all steps worked: if the first start fails, listen_ stays empty and poll()
    // returns at once.
    epoll_ = std::move(ep);
    listen_ = std::move(s);
    return "";
}

bool LobbyService::wantsExit() const {
    return settings_.idleExitSeconds > 0 && conns_.empty() && nowSeconds() - idleSince_ > settings_.idleExitSeconds;
}

void LobbyService::poll(int timeoutMs) {
    if (!listen_) return;
    // epoll: a round costs what its active connections cost, not all of them.
    epoll_event events[128];
    int n = ::epoll_wait(epoll_.get(), events, 128, timeoutMs);
    bool acceptNow = false;
    for (int i = 0; i < n; ++i) {
        auto* c = static_cast<Connection*>(events[i].data.ptr);
        if (!c) {
            acceptNow = true;
            continue;
        }
        if (c->dead) continue;
        // Hang-ups and errors are read too: recv() then reports the end or the error, and
        // readFrom() drops the connection.
        if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) readFrom(*c);
    }
    // Answers and notifications go out at once; only what the socket cannot
    // take yet waits for EPOLLOUT.
    for (auto& c : conns_) {
        if (c->dead) continue;
        // A closing connection is dropped by writeTo() once its output is flushed; with nothing
        // queued, as when an error reply was suppressed, it is dropped here.
        if (!c->out.empty())
            writeTo(*c);
        else if (c->closing)
            drop(*c, "");
        if (c->dead) continue;
        // Writing is tried each round whatever epoll reported; EPOLLOUT only wakes epoll_wait()
        // when a full socket has room. Watching it with an empty queue would make each wait return
        // at once, as the trigger is level-based.
        bool wantOut = !c->out.empty();
        if (wantOut != c->watchingOut) {
            epoll_event ev{};
            ev.events = wantOut ? uint32_t(EPOLLIN | EPOLLOUT) : uint32_t(EPOLLIN);
            ev.data.ptr = c.get();
            epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, c->fd.get(), &ev);
            c->watchingOut = wantOut;
        }
    }
    if (acceptNow) accept();
    // Remove the closed ones; their lobbies were left when they were dropped.
    size_t before = conns_.size();
    conns_.erase(std::remove_if(conns_.begin(), conns_.end(), [](auto& c) { return c->dead; }), conns_.end());
    // The idle clock restarts only when the last client goes, not in each empty round, or
    // wantsExit() would never see the time pass.
    if (conns_.empty() && before) idleSince_ = nowSeconds();
}

void LobbyService::accept() {
    // At most 64 per round; the rest stay in the backlog and wake the next round.
    for (int k = 0; k < 64; ++k) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        SocketFd fd(::accept4(listen_.get(), reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd) return;
        uint32_t address = ntohl(a.sin_addr.s_addr);
        size_t fromHere = std::count_if(conns_.begin(), conns_.end(), [&](auto& c) { return c->address == address; });
        if (conns_.size() >= settings_.maxConnections || fromHere >= settings_.maxConnectionsPerAddress) {
            Log::warning("lobby service: refused a connection from " + formatIPv4(address) + " (connection limit)");
            continue;  // closed without a word: nothing to amplify
        }
        int one = 1;
        setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_unique<Connection>();
        c->fd = std::move(fd);
        c->address = address;
        c->lastRefill = nowSeconds();
        // Starts with a full bucket: at 200 requests per second, 400 may come at once.
        c->tokens = settings_.requestsPerSecond * 2;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = c.get();
        if (epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, c->fd.get(), &ev) != 0) continue;
        conns_.push_back(std::move(c));
    }
}

bool LobbyService::readFrom(Connection& c) {
    uint8_t buf[kReadChunk];
    // A bounded amount per round, so one busy client cannot starve the others.
    for (int round = 0; round < 8 && !c.dead; ++round) {
        ssize_t got = ::recv(c.fd.get(), buf, sizeof buf, 0);
        if (got == 0) {
            drop(c, "");
            return false;
        }
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
            drop(c, socketError("read"));
            return false;
        }
        size_t off = 0;
        // The tail of an oversized frame is skipped before anything is buffered, so parsing
        // resumes exactly at the next frame header.
        if (c.discard) {
            size_t skip = std::min(c.discard, size_t(got));
            c.discard -= skip;
            off = skip;
        }
        c.in.insert(c.in.end(), buf + off, buf + got);
        // Whole frames from the buffer.
        size_t pos = 0;
        while (!c.dead && !c.closing && c.in.size() - pos >= kFrameHeaderBytes) {
            // Body length, low byte first: 0x2c 0x01 is 0x012c = 300 bytes, header not counted.
            size_t len = size_t(c.in[pos]) | size_t(c.in[pos + 1]) << 8;
            if (len > kMaxRequestBody) {
                // Skip it without holding it, answer once, go on with the next frame.
                sendError(c, 0, LobbyErrorCode::TooLarge,
                          "request of " + std::to_string(len) + " bytes; the limit is " +
                              std::to_string(kMaxRequestBody),
                          len + kFrameHeaderBytes);
                // Example: len 60000 with 1000 body bytes buffered gives have = 1000 and discard =
                // 59000, which later reads use up.
                size_t have = std::min(len, c.in.size() - pos - kFrameHeaderBytes);
                c.discard = len - have;
                pos += kFrameHeaderBytes + have;
                continue;
            }
            if (c.in.size() - pos - kFrameHeaderBytes < len) break;
            handleFrame(c, std::span<const uint8_t>(c.in.data() + pos + kFrameHeaderBytes, len),
                        len + kFrameHeaderBytes);
            pos += kFrameHeaderBytes + len;
        }
        if (c.dead) return false;
        c.in.erase(c.in.begin(), c.in.begin() + pos);
        if (size_t(got) < sizeof buf) break;
    }
    return !c.dead;
}

void LobbyService::handleFrame(Connection& c, std::span<const uint8_t> body, size_t frameBytes) {
    double now = nowSeconds();
    // Token bucket refilled by elapsed time: at 200 per second, 10 ms add 2 tokens, and a long
    // pause never saves up more than 400.
    c.tokens = std::min(settings_.requestsPerSecond * 2, c.tokens + (now - c.lastRefill) * settings_.requestsPerSecond);
    c.lastRefill = now;
    if (c.tokens < 1) {
        // One complaint a second at most; the rest are dropped unanswered.
        if (now - c.lastRateError >= 1) {
            c.lastRateError = now;
            sendError(c, 0, LobbyErrorCode::RateLimited, "too many requests; slow down", frameBytes);
        }
        return;
    }
    c.tokens -= 1;

    std::string why;
    auto m = decodeLobbyBody(body, why);
    // The request number, low byte first, is taken from the raw body so that a frame that failed
    // to decode can still be answered under its number. Bodies under 5 bytes get 0.
    uint32_t request = body.size() >= 5 ? uint32_t(body[1]) | uint32_t(body[2]) << 8 | uint32_t(body[3]) << 16 |
                                              uint32_t(body[4]) << 24
                                        : 0;
    if (m && !isLobbyRequest(m->type)) {
        why = std::string("'") + lobbyMsgName(m->type) + "' is not a request";
        m.reset();
    }
    if (!m) {
        sendError(c, request, LobbyErrorCode::BadRequest, "malformed request: " + why, frameBytes);
        if (!c.user && ++c.badFrames >= kMaxBadFramesBeforeHello) drop(c, "");
        return;
    }
    if (m->type == LobbyMsg::Hello) return hello(c, *m, frameBytes);
    if (!c.user) {
        sendError(c, m->request, LobbyErrorCode::NotSignedIn, "say hello first", frameBytes);
        if (++c.badFrames >= kMaxBadFramesBeforeHello) drop(c, "");
        return;
    }
    handleRequest(c, *m);
}

void LobbyService::hello(Connection& c, const LobbyMessage& m, size_t frameBytes) {
    if (c.user) return sendError(c, m.request, LobbyErrorCode::BadRequest, "already signed in");
    if (m.number != kLobbyProtocolVersion) {
        sendError(c, m.request, LobbyErrorCode::WrongVersion,
                  "protocol version " + std::to_string(m.number) + ", this service speaks " +
                      std::to_string(kLobbyProtocolVersion),
                  frameBytes);
        // Lets the error go out before the close; readFrom() parses no further frames from here.
        c.closing = true;
        return;
    }
    c.user = newUserId();
    c.peerPort = m.port;
    std::random_device rd;
    c.ticket.resize(kTicketBytes);
    for (auto& b : c.ticket) b = uint8_t(rd());
    // The raw pointer holds because conns_ keeps each Connection on the heap and drop() removes
    // this entry before deletion.
    users_[c.user] = &c;
    LobbyMessage w;
    w.type = LobbyMsg::Welcome;
    w.request = m.request;
    w.user = c.user;
    w.bytes = c.ticket;
    send(c, w);
}

// Ids combine kUserIdBase with a 32-bit counter that wraps from 0xffffffff to 1, skipping 0; ids
// still signed in are passed over.
uint64_t LobbyService::newUserId() {
    for (;;) {
        uint64_t id = kUserIdBase | nextAccount_;
        if (++nextAccount_ == 0) nextAccount_ = 1;
        if (!users_.count(id)) return id;
    }
}

LobbyService::Connection* LobbyService::online(uint64_t user) {
    auto it = users_.find(user);
    return it == users_.end() || it->second->dead ? nullptr : it->second;
}

void LobbyService::send(Connection& c, const LobbyMessage& m) {
    writeLobbyFrame(m, c.out);
    // c may be dead when send() returns, so a caller that goes on must cope with that.
    if (c.out.size() > settings_.maxPendingOutputBytes) {
        Log::warning("lobby service: dropping " + std::to_string(c.user) + ", who stopped reading");
        c.out.clear();
        drop(c, "");
    }
}

void LobbyService::sendError(Connection& c, uint32_t request, LobbyErrorCode code, const std::string& text,
                             size_t replyBudget) {
    LobbyMessage e;
    e.type = LobbyMsg::Error;
    e.request = request;
    e.code = uint8_t(code);
    e.value = text.substr(0, kMaxErrorText);
    if (!c.user) {
        // Before Hello the answer never outgrows the request (no amplification).
        constexpr size_t kBareError = kFrameHeaderBytes + 1 + 4 + 1 + 2;
        // A request body of 20 bytes leaves 20 - 8 = 12 characters of text; a body under 8 bytes
        // gets no answer.
        if (replyBudget < kBareError) return;
        e.value.resize(std::min(e.value.size(), replyBudget - kBareError));
    }
    send(c, e);
}

bool LobbyService::writeTo(Connection& c) {
    while (!c.out.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // that would end the process.
        ssize_t n = ::send(c.fd.get(), c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
            drop(c, socketError("write"));
            return false;
        }
        c.out.erase(c.out.begin(), c.out.begin() + n);
    }
    if (c.closing) drop(c, "");
    return true;
}

void LobbyService::drop(Connection& c, const std::string& why) {
    if (c.dead) return;
    // Set before members are told, so a second drop() returns at once and online() no longer
    // yields this connection.
    c.dead = true;
    if (!why.empty()) Log::info("lobby service: connection closed: " + why);
    if (c.user) {
        users_.erase(c.user);
        for (uint64_t lobby : table_.leaveAll(c.user)) notifyMembers(lobby, c.user);
    }
    // Closing the descriptor also takes it out of the epoll set.
    c.fd.reset();
}

}  // namespace tp
