/*
 * Carries each accepted snapshot from receiver_ through decoded_ into buffer_, from which show()
 * samples poses into shown_, so packets and displayed frames can come at different rates.
 */
#include "engine/net/snapshot_client.h"

#include <cmath>

namespace tp {

namespace {

// A rate of 20 gives ticks of 0.05 s; one that is below 1, infinite or NaN keeps the default tick.
InterpolationSettings forRate(float sendRate) {
    InterpolationSettings s;
    if (std::isfinite(sendRate) && sendRate >= 1) s.tickSeconds = 1.0 / double(sendRate);
    return s;
}

}  // namespace

SnapshotClient::SnapshotClient(SnapshotBodySet& bodies, float sendRate, Send send)
    : bodies_(bodies),
      send_(std::move(send)),
      receiver_(bodies.layout()),
      buffer_(bodies.size(), forRate(sendRate)),
      decoded_(bodies.size()),
      shown_(bodies.size()),
      decodedVisible_(bodies.size()),
      shownVisible_(bodies.size()) {
    bodies.makeKinematic();
}

void SnapshotClient::receive(const uint8_t* data, size_t size, double now) {
    // A refused packet is neither buffered nor acknowledged.
    if (!receiver_.receive(data, size)) return;
    framePoses(bodies_.layout(), receiver_.frame(), decoded_.data(), decodedVisible_.data());
    buffer_.push(receiver_.tick(), decoded_.data(), decodedVisible_.data(), now);
    uint8_t ack[kSnapshotAckBytes];
    const size_t n = receiver_.writeAck(ack);
    if (send_) send_(ack, n);
}

bool SnapshotClient::show(double now) {
    if (!buffer_.sample(now, shown_.data(), shownVisible_.data())) return false;
    bodies_.showPoses(shown_.data(), shownVisible_.data());
    return true;
}

}  // namespace tp
