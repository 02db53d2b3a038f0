#pragma once
// A client's snapshot stream from the host: decodes each snapshot, answers
// it with an acknowledgement through `send`, feeds the interpolation buffer,
// and every frame shows the interpolated poses on its kinematic copies of
// the host's bodies. Remote bodies are never simulated here.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/net/interpolation_buffer.h"
#include "engine/net/snapshot_physics.h"
#include "engine/net/snapshot_receiver.h"

namespace tp {

class SnapshotClient {
public:
    using Send = std::function<void(const uint8_t* data, size_t size)>;

    // `bodies` must outlive the client; `sendRate` is the host's (a setting).
    SnapshotClient(SnapshotBodySet& bodies, float sendRate, Send send);

    // A packet from the host's unsequenced channel, arriving at local time `now` (seconds).
    void receive(const uint8_t* data, size_t size, double now);
    // Shows the bodies as of local time `now`; false until the first snapshot.
    bool show(double now);

    const SnapshotReceiver& receiver() const { return receiver_; }
    const InterpolationBuffer& buffer() const { return buffer_; }

private:
    SnapshotBodySet& bodies_;
    Send send_;
    SnapshotReceiver receiver_;
    InterpolationBuffer buffer_;
    std::vector<BodyPose> decoded_, shown_;
    std::vector<uint8_t> decodedVisible_, shownVisible_;
};

}  // namespace tp
