/*
 * Settles a datagram's fate on arrival with seeded random draws, then queues the surviving copies
 * by due time until takeDue hands them out. All draws share one sequence, so adding or moving one
 * changes later fates for the same seed.
 */
#include "engine/net/link_conditioner.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tp::net {

bool LinkConditions::valid(std::string* why) const {
    auto bad = [&](const char* text) {
        if (why) *why = text;
        return false;
    };
    auto probability = [](float p) { return std::isfinite(p) && p >= 0 && p <= 1; };
    auto delay = [](float ms) { return std::isfinite(ms) && ms >= 0 && ms <= 10000; };
    if (!delay(latencyMs)) return bad("latency must be 0 to 10000 ms");
    if (!delay(jitterMs)) return bad("jitter must be 0 to 10000 ms");
    if (!probability(loss)) return bad("loss must be 0 to 1");
    if (!probability(duplicate)) return bad("duplication must be 0 to 1");
    if (!probability(reorder)) return bad("reordering must be 0 to 1");
    return true;
}

void LinkConditioner::setConditions(const LinkConditions& c) {
    // nextOrder_ is 0 until something is held, so the constructor seeds the generator even when
    // the seed equals the default.
    if (c.seed != conditions_.seed || nextOrder_ == 0) rng_.seed(c.seed);
    conditions_ = c;
}

void LinkConditioner::submit(uint64_t nowMs, uint32_t fromHost, uint16_t fromPort, ByteView data) {
    if (uniform() < conditions_.loss) {
        ++dropped_;
        return;
    }
    auto delay = [&] {
        float ms = conditions_.latencyMs + uniform() * conditions_.jitterMs;
        // With latency 100 and jitter 20, a datagram normally takes 100 to 120 ms; one held back
        // takes 220 to 240.
        if (uniform() < conditions_.reorder) ms += std::max(conditions_.latencyMs, 1.0f) + conditions_.jitterMs;
        return uint64_t(std::lround(ms));
    };
    hold(nowMs + delay(), fromHost, fromPort, data);
    if (uniform() < conditions_.duplicate) {
        ++duplicated_;
        // The copy draws its own delay, so it can come out before the first.
        hold(nowMs + delay(), fromHost, fromPort, data);
    }
}

void LinkConditioner::hold(uint64_t dueMs, uint32_t host, uint16_t port, ByteView data) {
    if (queue_.size() >= kMaxHeld) {
        ++dropped_;
        return;
    }
    queue_.push(Datagram{dueMs, nextOrder_++, host, port, Bytes(data.begin(), data.end())});
}

bool LinkConditioner::takeDue(uint64_t nowMs, Datagram& out) {
    if (queue_.empty() || queue_.top().dueMs > nowMs) return false;
    // Moving through the const top() empties only the data; dueMs and order stay intact for the
    // comparisons in pop().
    out = std::move(const_cast<Datagram&>(queue_.top()));
    queue_.pop();
    return true;
}

}  // namespace tp::net
