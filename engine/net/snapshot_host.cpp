/*
 * Paces snapshots and fans them out: update runs a countdown and calls sendNow, which captures the
 * poses into one frame that each client's SnapshotSender encodes into the shared packet buffer.
 * receiveAck hands acknowledgements to the same sender. An error found at construction keeps
 * clients from being added and anything from being sent.
 */
#include "engine/net/snapshot_host.h"

#include "engine/core/log.h"

namespace tp {

SnapshotHost::SnapshotHost(SnapshotBodySet& bodies, SnapshotSettings settings, Send send, uint16_t firstSequence)
    : bodies_(bodies),
      settings_(settings),
      send_(std::move(send)),
      error_(settings.check()),
      firstSequence_(firstSequence) {
    if (error_.empty() && !bodies.layout().valid()) error_ = bodies.layout().error();
    if (!error_.empty()) Log::error("snapshot host: " + error_);
    poses_.resize(bodies.size());
    packet_.resize(SnapshotSettings::kLargestPacket);
}

void SnapshotHost::addClient(uint32_t connection) {
    if (!error_.empty() || clients_.count(connection)) return;
    clients_.emplace(connection, std::make_unique<SnapshotSender>(bodies_.layout(), settings_.maxPacketBytes, firstSequence_,
                                                                settings_.deltaBudgetBytes));
}

void SnapshotHost::removeClient(uint32_t connection) { clients_.erase(connection); }

void SnapshotHost::update(double dt) {
    if (!error_.empty()) return;
    due_ -= dt;
    if (due_ > 0) return;
    // At 30 per second the interval is about 33 ms: a tick 10 ms late makes the next wait 23 ms,
    // while one 100 ms late starts a fresh 33 ms.
    const double interval = 1.0 / double(settings_.sendRate);
    // Keep the phase, but never owe more than one tick.
    due_ = due_ < -interval ? interval : due_ + interval;
    sendNow();
}

void SnapshotHost::sendNow() {
    if (!error_.empty()) return;
    ++ticks_;
    if (clients_.empty()) return;
    bodies_.readPoses(poses_.data());
    // frame_ persists between ticks because capture leaves a body with an unusable pose at its
    // previous code.
    capture_.capture(bodies_.layout(), poses_.data(), frame_);
    for (auto& [connection, sender] : clients_) {
        const size_t n = sender->write(frame_, packet_.data());
        lastBytes_ = n;
        if (n > 0 && send_) send_(connection, packet_.data(), n);
    }
}

void SnapshotHost::receiveAck(uint32_t connection, const uint8_t* data, size_t size) {
    auto it = clients_.find(connection);
    if (it == clients_.end()) {
        Log::warning("snapshot host: dropped an acknowledgement from connection " + std::to_string(connection) +
                     ", which receives no snapshots");
        return;
    }
    it->second->receiveAck(data, size);
}

}  // namespace tp
