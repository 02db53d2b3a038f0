#pragma once
// The lobby client: the calls the game's rooms make on a lobby service
// (tetrapod-lobby), shaped like the Steam matchmaking calls they replace.
// init() connects (starting the service next to this program when none
// answers on loopback) and signs in; every answer and notification waits in
// the connection until runCallbacks(), which the main thread calls once a
// frame, so callbacks only ever run there. Every lobby notification is also
// an event on the event stream.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

#include "engine/lobby/lobby_protocol.h"
#include "engine/lobby/lobby_socket.h"
#include "engine/lobby/lobby_types.h"

namespace tp {

constexpr uint16_t kDefaultLobbyPort = 27620;

struct LobbyClientSettings {
    std::string address = "127.0.0.1";
    uint16_t port = kDefaultLobbyPort;
    // Start tetrapod-lobby when nothing answers on a loopback address.
    bool startService = true;
    std::string serviceProgram;  // empty: tetrapod-lobby next to this program
    double serviceIdleExitSeconds = 60;  // the started service ends this long after its last client
    double connectTimeoutSeconds = 3;
    uint16_t peerPort = 0;  // this peer's transport port, for peers resolving its id
};

// The notifications, named after the Steam ones the game listens to.
struct LobbyCreated {
    LobbyResult result = LobbyResult::Fail;
    uint64_t lobby = 0;
};
struct GameLobbyJoinRequested {
    uint64_t lobby = 0;
    uint64_t friendId = 0;  // who invites
};
struct LobbyEnter {
    uint64_t lobby = 0;
    LobbyEnterResponse response = LobbyEnterResponse::Error;
};
struct LobbyMatchList {
    uint32_t lobbiesMatching = 0;
};
struct LobbyDataUpdate {
    uint64_t lobby = 0;
    uint64_t member = 0;  // the lobby itself for lobby data, else the member who came or went
    bool success = true;
};

// Listeners for any of the notifications; unset ones are skipped.
struct LobbyCallbacks {
    std::function<void(const LobbyCreated&)> created;
    std::function<void(const GameLobbyJoinRequested&)> joinRequested;
    std::function<void(const LobbyEnter&)> entered;
    std::function<void(const LobbyMatchList&)> matchList;
    std::function<void(const LobbyDataUpdate&)> dataUpdate;
};

struct PeerAddress {
    std::string ip;
    uint16_t port = 0;
};

class LobbyClient {
public:
    explicit LobbyClient(LobbyClientSettings settings = {});
    ~LobbyClient();
    LobbyClient(const LobbyClient&) = delete;
    LobbyClient& operator=(const LobbyClient&) = delete;

    // Connects and signs in (waits up to the connect timeout). False with
    // lastError() when no service answers or none can be started.
    bool init();
    bool initialised() const { return user_ != 0; }
    const std::string& lastError() const { return error_; }
    void runCallbacks();
    // Runs callbacks until every call made so far is answered or `seconds`
    // pass (for scripts, whose headless frames take no time); true when none waits.
    bool waitForAnswers(double seconds);
    size_t waitingAnswers() const { return pending_.size() + local_.size(); }
    void shutdown();
    const LobbyClientSettings& settings() const { return settings_; }
    // The id of a service this client started (0 if none).
    pid_t startedServicePid() const { return servicePid_; }

    uint64_t userId() const { return user_; }
    // This user's ticket: a host asks the service to confirm it for this id.
    const std::vector<uint8_t>& ticket() const { return ticket_; }

    int addCallbacks(LobbyCallbacks callbacks);
    void removeCallbacks(int id);

    // Lobbies. Answers arrive as notifications.
    void createLobby(LobbyType type, int maxMembers);
    bool setLobbyData(uint64_t lobby, const std::string& key, const std::string& value);
    std::string getLobbyData(uint64_t lobby, const std::string& key) const;
    bool setLobbyJoinable(uint64_t lobby, bool joinable);
    void joinLobby(uint64_t lobby);
    void leaveLobby(uint64_t lobby);
    int getNumLobbyMembers(uint64_t lobby) const;
    bool inviteUserToLobby(uint64_t lobby, uint64_t user);
    void addRequestLobbyListStringFilter(const std::string& key, const std::string& value);
    void addRequestLobbyListDistanceFilter(LobbyDistance distance);
    void requestLobbyList();  // sends and clears the filters
    uint64_t getLobbyByIndex(int index) const;  // 0 outside the last answer
    uint64_t lobbyOwner(uint64_t lobby) const;
    bool isInLobby(uint64_t lobby) const { return in_.count(lobby) > 0; }
    bool inAnyLobby() const { return !in_.empty(); }

    // Peers addressed by user id. The service answers for oneself and for
    // members of a shared lobby only.
    void setPeerPort(uint16_t port);
    void resolvePeer(uint64_t user, std::function<void(std::optional<PeerAddress>)> done);
    // Asks the service whether `ticket` was issued to `user` (the host's
    // check on a connecting peer); answered in runCallbacks.
    void verifyTicket(uint64_t user, std::span<const uint8_t> ticket,
                      std::function<void(bool ok, const std::string& reason)> done);

private:
    enum class Kind { Create, Join, List, Resolve, Verify };
    struct Pending {
        Pending() = default;
        explicit Pending(Kind k, uint64_t l = 0) : kind(k), lobby(l) {}
        Kind kind = Kind::Create;
        uint64_t lobby = 0;
        std::function<void(std::optional<PeerAddress>)> resolved;
        std::function<void(bool, const std::string&)> verified;
    };
    bool connectOnce(std::string& why);
    bool waitForWelcome(std::string& why);
    uint32_t sendRequest(LobbyMessage m, std::optional<Pending> pending);
    void flush();
    void readAvailable();
    void handle(const LobbyMessage& m);
    void fail(const Pending& p, bool connectionLost);
    void lostConnection(const std::string& why);
    void absorb(const LobbyInfo& info);
    void pruneKnown();
    void deliverCreated(const LobbyCreated& n);
    void deliverEntered(const LobbyEnter& n);
    void deliverMatchList(const LobbyMatchList& n);
    void deliverDataUpdate(const LobbyDataUpdate& n);
    void deliverJoinRequested(const GameLobbyJoinRequested& n);

    LobbyClientSettings settings_;
    SocketFd fd_;
    std::string error_;
    uint64_t user_ = 0;
    std::vector<uint8_t> ticket_;
    pid_t servicePid_ = 0;
    std::vector<uint8_t> in_buf_, out_;
    uint32_t nextRequest_ = 1;
    std::map<uint32_t, Pending> pending_;
    // Answers made locally (no connection, refused arguments), delivered in order.
    std::deque<std::function<void()>> local_;
    std::map<int, LobbyCallbacks> callbacks_;
    int nextCallbacks_ = 1;
    std::vector<LobbyFilter> filters_;
    std::map<uint64_t, LobbyInfo> known_;
    std::set<uint64_t> in_;
    std::vector<uint64_t> lastList_;
};

}  // namespace tp
