#pragma once
// The host's snapshot stream to every client: at the send rate (a setting,
// 30 Hz by default) it reads the bodies' poses once, quantises them once and
// writes each client its own snapshot, delta-coded against what that client
// acknowledged. Bytes go out through `send` (the transport's unsequenced
// channel); acknowledgements come back through receiveAck. Clients are
// named by the transport's connection ids.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/snapshot_physics.h"
#include "engine/net/snapshot_sender.h"

namespace tp {

class SnapshotHost {
public:
    using Send = std::function<void(uint32_t connection, const uint8_t* data, size_t size)>;

    // `bodies` must outlive the host. Refuses unusable settings (error() says
    // why; the host then sends nothing).
    // `firstSequence`: see SnapshotSender (a host rebuilt for new bodies).
    SnapshotHost(SnapshotBodySet& bodies, SnapshotSettings settings, Send send, uint16_t firstSequence = 0);

    const std::string& error() const { return error_; }
    void addClient(uint32_t connection);
    void removeClient(uint32_t connection);
    size_t clientCount() const { return clients_.size(); }

    // Advances by `dt` seconds of real time; sends when a send tick is due
    // (at most one tick per call, so a long frame does not burst).
    void update(double dt);
    // Sends a snapshot to every client now.
    void sendNow();
    // An acknowledgement from `connection`; from an unknown one it is logged and dropped.
    void receiveAck(uint32_t connection, const uint8_t* data, size_t size);

    size_t lastSnapshotBytes() const { return lastBytes_; }
    uint64_t ticks() const { return ticks_; }

private:
    SnapshotBodySet& bodies_;
    SnapshotSettings settings_;
    Send send_;
    std::string error_;
    SnapshotCapture capture_;
    SnapshotFrame frame_;
    std::vector<BodyPose> poses_;
    std::unordered_map<uint32_t, std::unique_ptr<SnapshotSender>> clients_;
    std::vector<uint8_t> packet_;
    double due_ = 0;
    size_t lastBytes_ = 0;
    uint64_t ticks_ = 0;
    uint16_t firstSequence_ = 0;
};

}  // namespace tp
