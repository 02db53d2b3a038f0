#pragma once
// Pumping helpers for network tests: everything on loopback, every wait
// bounded in time.

#include <chrono>
#include <functional>
#include <thread>

namespace tp::net::testing {

// Calls `step` until `done` holds or `seconds` pass; true when it held.
inline bool pumpUntil(const std::function<void()>& step, const std::function<bool()>& done, double seconds = 5.0) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        step();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    step();
    return done();
}

}  // namespace tp::net::testing
