#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/snapshot_receiver.h"
#include "engine/net/snapshot_sender.h"
#include "snapshot_fixture.h"

namespace tp {
namespace {

using test::SnapshotScene;

// A host and one client exchanging snapshots and acknowledgements through a
// link that loses what `lose` says.
struct Stream {
    SnapshotScene& scene;
    SnapshotSender sender;
    SnapshotReceiver receiver;
    SnapshotCapture capture;
    SnapshotFrame current;
    std::array<uint8_t, SnapshotSettings::kLargestPacket> packet{};
    size_t lastSize = 0;

    Stream(SnapshotScene& s, size_t maxBytes = SnapshotSettings::kLargestPacket, size_t deltaBudget = 0)
        : scene(s), sender(s.layout, maxBytes, 0, deltaBudget), receiver(s.layout) {}

    // One host tick; returns whether the client decoded it.
    bool tick(bool snapshotArrives = true, bool ackArrives = true) {
        capture.capture(scene.layout, scene.poses.data(), current);
        lastSize = sender.write(current, packet.data());
        EXPECT_GT(lastSize, 0u);
        EXPECT_LE(lastSize, sender.maxPacketBytes());
        if (!snapshotArrives) return false;
        const bool fresh = receiver.receive(packet.data(), lastSize);
        uint8_t ack[kSnapshotAckBytes];
        receiver.writeAck(ack);
        if (ackArrives) sender.receiveAck(ack, sizeof ack);
        return fresh;
    }
};

TEST(SnapshotStream, DeltasFollowAcknowledgementsAndARestingWorldCostsTheHeaderAlone) {
    SnapshotScene s(3, 8, 5);
    Stream st(s);
    ASSERT_TRUE(st.tick());
    const size_t full = st.lastSize;
    EXPECT_EQ(st.sender.lastBaseDistance(), 0);
    s.place(0.1f);
    ASSERT_TRUE(st.tick());
    EXPECT_EQ(st.sender.lastBaseDistance(), 1);
    EXPECT_LT(st.lastSize, full);
    ASSERT_TRUE(st.tick());  // at rest now
    EXPECT_EQ(st.lastSize, kSnapshotHeaderBytes);
    EXPECT_EQ(st.receiver.frame().bodies, st.current.bodies);
}

TEST(SnapshotStream, LostSnapshotsAndAcknowledgementsOnlyMakeTheBaselineOlder) {
    SnapshotScene s(2, 8, 4);
    Stream st(s);
    std::mt19937 rng(5);
    std::bernoulli_distribution lose(0.3);
    int decoded = 0;
    for (int t = 0; t < 300; ++t) {
        s.place(float(t) / 30);
        const bool arrives = !lose(rng);
        if (st.tick(arrives, !lose(rng))) {
            ++decoded;
            ASSERT_EQ(st.receiver.frame().bodies, st.current.bodies) << t;
        }
        EXPECT_EQ(st.receiver.refused(), 0u);
    }
    EXPECT_GT(decoded, 150);
    // Every acknowledgement lost for longer than the history: full snapshots again.
    for (int t = 0; t < int(SnapshotSender::kHistory) + 2; ++t) st.tick(true, false);
    EXPECT_EQ(st.sender.lastBaseDistance(), 0);
    EXPECT_EQ(st.receiver.frame().bodies, st.current.bodies);
}

TEST(SnapshotStream, DuplicatesAndWrappedSequencesAreHandled) {
    SnapshotScene s(1, 2, 1);
    Stream st(s);
    for (int t = 0; t < 70000; ++t) {  // past the 16-bit wrap
        if (t % 500 == 0) s.place(float(t) / 300);
        st.tick();
    }
    EXPECT_EQ(st.receiver.newestTick(), 69999);
    EXPECT_FALSE(st.receiver.receive(st.packet.data(), st.lastSize));  // the same packet again
    EXPECT_EQ(st.receiver.duplicates(), 1u);
    EXPECT_EQ(st.receiver.frame().bodies, st.current.bodies);
}

TEST(SnapshotStream, OverfullSnapshotsStayWithinTheLimitAndCatchUpNextTicks) {
    SnapshotScene s(4, 8, 10);
    const size_t limit = 120;
    Stream st(s, limit);
    int deferredTicks = 0;
    for (int t = 0; t < 40; ++t) {
        s.place(float(t) / 30);
        st.tick();
        if (st.sender.lastDeferred() > 0) ++deferredTicks;
        EXPECT_LE(st.lastSize, limit);
    }
    EXPECT_GT(deferredTicks, 5);
    // Once the world rests, the client converges on it within a few ticks.
    for (int t = 0; t < 10; ++t) st.tick();
    EXPECT_EQ(st.sender.lastDeferred(), 0u);
    EXPECT_EQ(st.receiver.frame().bodies, st.current.bodies);
}

TEST(SnapshotStream, DeltasKeepToTheirBudgetWhileFullSnapshotsUseThePacket) {
    SnapshotScene s(4, 8, 10);
    const size_t budget = 120;
    Stream st(s, SnapshotSettings::kLargestPacket, budget);
    s.place(0);
    st.tick();
    EXPECT_GT(st.lastSize, budget) << "the first snapshot has no baseline and may fill the packet";
    int deferredTicks = 0;
    for (int t = 1; t < 40; ++t) {
        s.place(float(t) / 30);
        st.tick();
        if (st.sender.lastDeferred() > 0) ++deferredTicks;
        EXPECT_LE(st.lastSize, budget) << "tick " << t;
    }
    EXPECT_GT(deferredTicks, 5);
    for (int t = 0; t < 10; ++t) st.tick();
    EXPECT_EQ(st.sender.lastDeferred(), 0u);
    EXPECT_EQ(st.receiver.frame().bodies, st.current.bodies);
}

TEST(SnapshotStream, AcknowledgementsOfUnsentSnapshotsAreRefused) {
    SnapshotScene s(1, 2, 1);
    SnapshotSender sender(s.layout);
    uint8_t ack[kSnapshotAckBytes];
    writeSnapshotAck({0, 0}, ack);
    EXPECT_FALSE(sender.receiveAck(ack, sizeof ack));  // nothing sent yet
    Stream st(s);
    st.tick();
    st.tick();
    writeSnapshotAck({5, 0}, ack);
    EXPECT_FALSE(st.sender.receiveAck(ack, sizeof ack));
    EXPECT_FALSE(st.sender.receiveAck(ack, 3));
    EXPECT_EQ(st.sender.refusedAcks(), 2u);
    // A refused acknowledgement changed nothing: the next delta still decodes.
    s.place(0.2f);
    EXPECT_TRUE(st.tick());
    EXPECT_EQ(st.sender.lastBaseDistance(), 1);
}

TEST(SnapshotStream, MalformedPacketsAreLoggedAndChangeNothing) {
    SnapshotScene s(1, 2, 1);
    Stream st(s);
    st.tick();
    const SnapshotFrame before = st.receiver.frame();
    std::vector<uint8_t> junk(st.packet.begin(), st.packet.begin() + st.lastSize);
    junk[1] = 1;  // a new sequence, so it is decoded rather than dropped as a duplicate
    junk.push_back(1);
    EXPECT_FALSE(st.receiver.receive(junk.data(), junk.size()));
    EXPECT_FALSE(st.receiver.receive(junk.data(), 2));
    EXPECT_EQ(st.receiver.refused(), 2u);
    EXPECT_EQ(st.receiver.frame().bodies, before.bodies);
    EXPECT_EQ(st.receiver.newestTick(), 0);

    // A flood of garbage: every refusal counted, but the log hears only a few.
    int lines = 0;
    const int listener = Log::addListener([&](LogLevel, std::string_view) { ++lines; });
    for (int i = 0; i < 248; ++i) st.receiver.receive(junk.data(), 3);
    Log::removeListener(listener);
    EXPECT_EQ(st.receiver.refused(), 250u);
    EXPECT_EQ(lines, 8 + 2);  // the rest of the first ten, then the 100th and 200th
}

}  // namespace
}  // namespace tp
