// Writes the seed corpus of the snapshot fuzzer with the real writer: full,
// delta, partial and resting snapshots of the shared scene, and an
// acknowledgement.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/net/snapshot_codec.h"
#include "net_snapshot_scene.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    if (!tp::makeDirectories(dir)) return 1;
    const tp::SnapshotLayout layout = netfuzz::layout();
    tp::SnapshotFrame base = netfuzz::baseline(layout);
    // Sequence 10 is the fixed point that snapshot() counts from, so a header's sequence less its
    // distance leads back to this frame.
    base.sequence = 10;
    int written = 0;
    auto save = [&](const char* name, const std::vector<uint8_t>& bytes) {
        // The count rises only after a successful write of non-empty bytes, which lets the exit
        // code catch both a failed encoding and a failed file.
        if (!bytes.empty() && tp::writeFileAtomic(tp::joinPath(dir, name), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) ++written;
    };
    // Distance 5 gives sequence 15, and 15 - 5 is the baseline's 10. A full snapshot passes no
    // baseline together with distance 0, which the fuzzer takes as having none.
    auto snapshot = [&](float t, const tp::SnapshotFrame* against, uint8_t distance, const std::vector<uint8_t>* carry) {
        tp::SnapshotCapture capture;
        tp::SnapshotFrame frame;
        const std::vector<tp::BodyPose> p = netfuzz::poses(layout, t);
        capture.capture(layout, p.data(), frame);
        std::vector<uint8_t> bytes(tp::SnapshotSettings::kLargestPacket);
        // The buffer starts at the largest packet size and shrinks to the length the writer
        // returns; a length of 0 leaves it empty, and save() then skips it.
        bytes.resize(tp::writeSnapshot(layout, {uint16_t(10 + distance), distance, layout.hash()}, frame, against,
                                       carry ? carry->data() : nullptr, bytes.data(), bytes.size(), nullptr));
        return bytes;
    };
    save("full", snapshot(1, nullptr, 0, nullptr));
    save("delta_small", snapshot(1.03f, &base, 1, nullptr));
    save("delta_large", snapshot(1.6f, &base, 5, nullptr));
    // Time 1 is also the baseline's time, so the poses match it except for the last ball, which
    // the baseline leaves cleared.
    save("resting", snapshot(1, &base, 2, nullptr));
    std::vector<uint8_t> some(layout.size(), 0);
    // The layout has 2 * 9 + 3 = 21 bodies, so this marks seven of them: 0, 3, 6 and so on up to
    // 18.
    for (size_t i = 0; i < some.size(); i += 3) some[i] = 1;
    save("partial", snapshot(1.2f, &base, 1, &some));
    save("partial_full", snapshot(1.2f, nullptr, 0, &some));
    std::vector<uint8_t> ack(tp::kSnapshotAckBytes);
    tp::writeSnapshotAck({12, 0x5u}, ack.data());
    save("ack", ack);
    // Seven matches the save() calls above; adding or removing a seed means changing it too.
    return written == 7 ? 0 : 1;
}
