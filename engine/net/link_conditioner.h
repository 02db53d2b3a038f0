#pragma once
// A seeded bad network for tests and as a setting: every datagram a transport
// receives passes through here and comes out later (latency plus jitter),
// never (loss), twice (duplication) or behind later ones (reordering). The
// same seed and the same arrivals give the same fates.

#include <cstdint>
#include <queue>
#include <random>
#include <vector>

#include "engine/net/wire.h"

namespace tp::net {

struct LinkConditions {
    float latencyMs = 0;   // added to every datagram
    float jitterMs = 0;    // plus a uniform 0..jitter
    float loss = 0;        // probability 0..1 of dropping a datagram
    float duplicate = 0;   // probability 0..1 of delivering a second copy
    float reorder = 0;     // probability 0..1 of holding a datagram back one latency more
    uint64_t seed = 1;

    bool active() const { return latencyMs > 0 || jitterMs > 0 || loss > 0 || duplicate > 0 || reorder > 0; }
    // Refuses values out of range (negative, over 10 s, probabilities outside 0..1).
    bool valid(std::string* why = nullptr) const;
};

class LinkConditioner {
public:
    // Datagrams held at once; beyond it new ones are dropped, so a long
    // latency cannot grow memory without bound.
    static constexpr size_t kMaxHeld = 8192;

    explicit LinkConditioner(LinkConditions c = {}) { setConditions(c); }
    // New settings apply to datagrams that arrive from now on; a new seed restarts the sequence.
    void setConditions(const LinkConditions& c);
    const LinkConditions& conditions() const { return conditions_; }

    // A datagram from `fromHost:fromPort` arrived at `nowMs`.
    void submit(uint64_t nowMs, uint32_t fromHost, uint16_t fromPort, ByteView data);

    struct Datagram {
        uint64_t dueMs = 0;
        uint64_t order = 0;
        uint32_t host = 0;
        uint16_t port = 0;
        Bytes data;
    };
    // Takes the earliest due datagram into `out`; false when none is due.
    bool takeDue(uint64_t nowMs, Datagram& out);
    size_t held() const { return queue_.size(); }

    uint64_t dropped() const { return dropped_; }
    uint64_t duplicated() const { return duplicated_; }

private:
    struct Later {
        bool operator()(const Datagram& a, const Datagram& b) const {
            return a.dueMs != b.dueMs ? a.dueMs > b.dueMs : a.order > b.order;
        }
    };
    void hold(uint64_t dueMs, uint32_t host, uint16_t port, ByteView data);
    float uniform() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_); }

    LinkConditions conditions_;
    std::mt19937_64 rng_;
    std::priority_queue<Datagram, std::vector<Datagram>, Later> queue_;
    uint64_t nextOrder_ = 0;
    uint64_t dropped_ = 0;
    uint64_t duplicated_ = 0;
};

}  // namespace tp::net
