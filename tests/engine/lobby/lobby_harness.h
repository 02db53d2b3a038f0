#pragma once
// A lobby service on a thread of its own on 127.0.0.1 (a free port), and
// clients pumped on the test's thread, every wait bounded in time.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/lobby/lobby_client.h"
#include "engine/lobby/lobby_service.h"

namespace tp::testing {

class ServiceThread {
public:
    explicit ServiceThread(LobbyServiceSettings s = {}) : service_(withFreePort(std::move(s))) {
        error_ = service_.start();
        if (error_.empty()) thread_ = std::thread([this] {
            while (!stop_) service_.poll(2);
        });
    }
    ~ServiceThread() { stop(); }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    const std::string& error() const { return error_; }
    uint16_t port() const { return service_.port(); }
    // Only once stopped: the service belongs to its thread while it runs,
    // and to the caller after (who may poll it on).
    LobbyService& stopped() {
        stop();
        return service_;
    }

private:
    static LobbyServiceSettings withFreePort(LobbyServiceSettings s) {
        s.port = 0;
        return s;
    }
    LobbyService service_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::string error_;
};

inline LobbyClientSettings clientSettings(uint16_t port) {
    LobbyClientSettings s;
    s.port = port;
    s.startService = false;
    s.connectTimeoutSeconds = 5;
    return s;
}

// Runs every client's callbacks until `done` holds (true) or 10 s pass (false):
// generous, since a loaded test machine can stall a thread for seconds, and
// a wait that succeeds returns at once.
inline bool pumpUntil(const std::vector<LobbyClient*>& clients, const std::function<bool()>& done,
                      double seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (int i = 0; i < 100000; ++i) {
        for (auto* c : clients) c->runCallbacks();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Pumps for a fixed short while, for checking that nothing arrives.
inline void pumpFor(const std::vector<LobbyClient*>& clients, double seconds) {
    pumpUntil(clients, [] { return false; }, seconds);
}

}  // namespace tp::testing
