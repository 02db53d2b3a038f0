// The snapshot and acknowledgement readers on arbitrary bytes. A delta is
// decoded against the shared baseline, renumbered to the sequence it names.
// Whatever a reader accepts must be canonical: writing the decoded frame
// gives the input back byte for byte, and reading that again gives the same
// frame.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/snapshot_codec.h"
#include "net_snapshot_scene.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const tp::SnapshotLayout layout = [] {
        tp::Log::setEnabled(false);
        return netfuzz::layout();
    }();
    static tp::SnapshotFrame base = netfuzz::baseline(layout);

    std::string error;
    if (size > 0 && data[0] == tp::kSnapshotAckPacket) {
        tp::SnapshotAck ack;
        if (!tp::readSnapshotAck(data, size, ack, error)) return check(!error.empty()), 0;
        uint8_t again[tp::kSnapshotAckBytes];
        check(tp::writeSnapshotAck(ack, again) == size && std::equal(again, again + size, data));
        return 0;
    }

    tp::SnapshotHeader header;
    if (!tp::readSnapshotHeader(data, size, header, error)) return check(!error.empty()), 0;
    const tp::SnapshotFrame* baseline = nullptr;
    if (header.baseDistance) {
        base.sequence = uint16_t(header.sequence - header.baseDistance);
        baseline = &base;
    }
    tp::SnapshotFrame frame;
    if (!tp::readSnapshot(layout, data, size, baseline, frame, error)) return check(!error.empty()), 0;
    check(frame.sequence == header.sequence && frame.bodies.size() == layout.size());

    std::vector<uint8_t> again(tp::SnapshotSettings::kLargestPacket);
    again.resize(tp::writeSnapshot(layout, header, frame, baseline, nullptr, again.data(), again.size(), nullptr));
    check(again.size() == size && std::equal(again.begin(), again.end(), data));
    tp::SnapshotFrame back;
    check(tp::readSnapshot(layout, again.data(), again.size(), baseline, back, error));
    check(back.bodies == frame.bodies);
    // Decoding to poses never fails, whatever the codes.
    std::vector<tp::BodyPose> poses(layout.size());
    std::vector<uint8_t> shown(layout.size());
    tp::framePoses(layout, frame, poses.data(), shown.data());
    return 0;
}
