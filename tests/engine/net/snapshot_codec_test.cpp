/*
 * Builds chair and ball scenes, packs their poses into snapshot packets and reads them back,
 * checking sizes, codes, decoded poses and error texts. Poses pass through a capture into a frame
 * of codes, the writer turns the frame into bytes, and the reader rebuilds a frame whose codes
 * must match exactly while its poses need only be close. A delta is read against the frame that
 * its sequence minus its distance points to, so base frames and numbers must be kept in step. The
 * later tests cover acknowledgements, the layout's own checks and captures of bad poses.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/net/snapshot_codec.h"
#include "snapshot_fixture.h"

namespace tp {
namespace {

using test::SnapshotScene;

// frame holds the codes captured from the scene, while sent is the frame the writer reports the
// receiver will hold. They differ when bodies are left out, so a later delta must build on sent,
// not on frame.
struct Encoded {
    SnapshotFrame frame, sent;
    std::vector<uint8_t> bytes;
};

// Without a baseline the distance is 0. With one, baseline must be the frame numbered sequence -
// distance, such as frame 10 for sequence 13 at distance 3. A null carry offers all bodies;
// otherwise an entry of 0 holds that body back.
Encoded encode(const SnapshotScene& s, uint16_t sequence, const SnapshotFrame* baseline, uint8_t distance,
               const uint8_t* carry = nullptr) {
    Encoded e;
    SnapshotCapture capture;
    capture.capture(s.layout, s.poses.data(), e.frame);
    e.bytes.resize(SnapshotSettings::kLargestPacket);
    const size_t n = writeSnapshot(s.layout, {sequence, distance, s.layout.hash()}, e.frame, baseline, carry,
                                   e.bytes.data(), e.bytes.size(), &e.sent);
    e.bytes.resize(n);
    return e;
}

// Compares with the scene's poses as they stand now, so call it before the scene is placed again.
void expectPosesClose(const SnapshotScene& s, const SnapshotFrame& frame) {
    std::vector<BodyPose> out(s.layout.size());
    std::vector<uint8_t> shown(s.layout.size());
    framePoses(s.layout, frame, out.data(), shown.data());
    for (size_t i = 0; i < out.size(); ++i) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(shown[i]) << i;
        // Legs hang two joints below their seat: each link adds its rotation
        // error times its length to the position.
        EXPECT_LE(distance(out[i].position, s.poses[i].position), 0.0025f) << i;
        // The limit is the same for a leg as for its seat, so rotation error must not add up along
        // the chain as position error does.
        EXPECT_LE(Quat::angle(out[i].rotation, s.poses[i].rotation), 0.2f) << i;
    }
}

TEST(SnapshotCodec, FullSnapshotDecodesWithinTheQuantiserBoundsAndReencodesToTheSameBytes) {
    SnapshotScene s(2, 8, 3);
    s.place(1.7f);
    const Encoded e = encode(s, 40, nullptr, 0);
    ASSERT_GT(e.bytes.size(), kSnapshotHeaderBytes);
    SnapshotFrame back;
    std::string error;
    ASSERT_TRUE(readSnapshot(s.layout, e.bytes.data(), e.bytes.size(), nullptr, back, error)) << error;
    EXPECT_EQ(back.sequence, 40);
    EXPECT_EQ(back.bodies, e.frame.bodies);
    expectPosesClose(s, back);

    std::vector<uint8_t> again(SnapshotSettings::kLargestPacket);
    // The writer now starts from the decoded frame under the same header, so equal bytes show that
    // reading lost nothing the packet depends on.
    again.resize(writeSnapshot(s.layout, {40, 0, s.layout.hash()}, back, nullptr, nullptr, again.data(),
                               again.size(), nullptr));
    EXPECT_EQ(again, e.bytes);
}

TEST(SnapshotCodec, DeltaCarriesOnlyWhatMovedAndARestingBodyCostsOneBit) {
    SnapshotScene s(2, 8, 3);
    s.place(1.0f);
    const Encoded base = encode(s, 10, nullptr, 0);

    // Nothing moved: the header alone.
    const Encoded idle = encode(s, 11, &base.sent, 1);
    EXPECT_EQ(idle.bytes.size(), kSnapshotHeaderBytes);
    EXPECT_EQ(idle.bytes[0], kSnapshotNonePacket);

    // One ball moved: every resting body costs one bit beside it.
    s.poses.back().position.x += 0.01f;
    const Encoded one = encode(s, 12, &base.sent, 2);
    const size_t ballBits = snapshotBodyBits(s.layout, s.layout.size() - 1, one.frame, &base.sent);
    // The scene has 2 * 9 + 3 = 21 bodies, so 20 resting bits stand beside the ball's own. Adding
    // 7 before dividing by 8 rounds up to whole bytes: a ball of 25 bits would give (20 + 25 + 7)
    // / 8 = 6.
    EXPECT_EQ(one.bytes.size(), kSnapshotHeaderBytes + (s.layout.size() - 1 + ballBits + 7) / 8);
    EXPECT_LT(ballBits, 30u);  // a centimetre: a small class, not absolute

    // Everything moved a little: decodes against the baseline to the new codes exactly.
    s.place(1.0f + 1.0f / 30);
    const Encoded moved = encode(s, 13, &base.sent, 3);
    EXPECT_LT(moved.bytes.size(), encode(s, 13, nullptr, 0).bytes.size());
    SnapshotFrame back;
    back.sequence = 99;
    std::string error;
    SnapshotFrame baseline = base.sent;
    baseline.sequence = 10;
    ASSERT_TRUE(readSnapshot(s.layout, moved.bytes.data(), moved.bytes.size(), &baseline, back, error)) << error;
    EXPECT_EQ(back.bodies, moved.frame.bodies);
    expectPosesClose(s, back);
}

TEST(SnapshotCodec, BodiesLeftOutStayAsTheBaselineOrUnknown) {
    SnapshotScene s(1, 2, 2);
    std::vector<uint8_t> carry(s.layout.size(), 1);
    // Body 0 is the seat, 1 the upper segment on it, 2 the lower segment on body 1, and 3 and 4
    // are the balls.
    carry[1] = carry[2] = 0;  // the legs wait
    const Encoded full = encode(s, 5, nullptr, 0, carry.data());
    SnapshotFrame back;
    std::string error;
    ASSERT_TRUE(readSnapshot(s.layout, full.bytes.data(), full.bytes.size(), nullptr, back, error)) << error;
    EXPECT_EQ(back.bodies, full.sent.bodies);
    EXPECT_TRUE(back.bodies[0].known);
    EXPECT_FALSE(back.bodies[1].known);
    EXPECT_FALSE(back.bodies[2].known);
    std::vector<BodyPose> poses(s.layout.size());
    std::vector<uint8_t> shown(s.layout.size());
    framePoses(s.layout, back, poses.data(), shown.data());
    EXPECT_EQ(shown, (std::vector<uint8_t>{1, 0, 0, 1, 1}));

    // The next delta brings them, as absolute codes against the partial baseline.
    back.sequence = 5;
    const Encoded rest = encode(s, 6, &back, 1);
    SnapshotFrame after;
    ASSERT_TRUE(readSnapshot(s.layout, rest.bytes.data(), rest.bytes.size(), &back, after, error)) << error;
    EXPECT_EQ(after.bodies, rest.frame.bodies);
}

TEST(SnapshotCodec, RefusesMalformedInputSayingWhy) {
    SnapshotScene s(1, 2, 1);
    const Encoded full = encode(s, 7, nullptr, 0);
    SnapshotFrame base = full.sent;
    s.place(0.5f);
    // Sequence 9 less distance 2 is 7, the number of the full packet; the wrong-baseline case
    // below offers 6 instead.
    const Encoded delta = encode(s, 9, &base, 2);
    SnapshotScene other(1, 3, 1);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const SnapshotLayout* layout;
        const SnapshotFrame* baseline;
        const char* says;
    };
    auto with = [](std::vector<uint8_t> b, size_t at, uint8_t v) {
        b[at] = v;
        return b;
    };
    std::vector<uint8_t> trailing = full.bytes;
    trailing.push_back(0);
    SnapshotFrame wrongSeq = base;
    wrongSeq.sequence = 6;
    const std::vector<Case> cases = {
        {"empty", {}, &s.layout, nullptr, "truncated"},
        {"header cut", std::vector<uint8_t>(full.bytes.begin(), full.bytes.begin() + 4), &s.layout, nullptr, "truncated"},
        {"bodies cut", std::vector<uint8_t>(full.bytes.begin(), full.bytes.end() - 2), &s.layout, nullptr, "truncated"},
        {"oversized", std::vector<uint8_t>(1201, 0xA5), &s.layout, nullptr, "over the 1200-byte limit"},
        {"trailing byte", trailing, &s.layout, nullptr, "after its last body"},
        {"other packet kind", with(full.bytes, 0, 0x11), &s.layout, nullptr, "not a snapshot"},
        {"other layout", full.bytes, &other.layout, nullptr, "another body layout"},
        {"baseline missing", delta.bytes, &s.layout, nullptr, "not at hand"},
        {"baseline of another sequence", delta.bytes, &s.layout, &wrongSeq, "not at hand"},
    };
    for (const Case& c : cases) {
        SnapshotFrame out;
        std::string error;
        EXPECT_FALSE(readSnapshot(*c.layout, c.bytes.data(), c.bytes.size(), c.baseline, out, error)) << c.name;
        // The text matters as well as the refusal: a packet turned down for a reason other than
        // the one listed fails here.
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}

// Any input the reader accepts is exactly what the writer makes of the frame
// it decodes to: flip every bit of real packets and check.
TEST(SnapshotCodec, EveryAcceptedInputIsCanonical) {
    SnapshotScene s(1, 4, 2);
    s.place(0.3f);
    const Encoded full = encode(s, 3, nullptr, 0);
    SnapshotFrame base = full.sent;
    s.place(0.4f);
    const Encoded delta = encode(s, 4, &base, 1);
    size_t accepted = 0, refused = 0;
    for (const Encoded* e : {&full, &delta}) {
        // The full packet has no baseline, so if a flipped bit makes its header claim one, it has
        // to be refused.
        const SnapshotFrame* baseline = e == &full ? nullptr : &base;
        for (size_t bit = 0; bit < e->bytes.size() * 8; ++bit) {
            std::vector<uint8_t> b = e->bytes;
            b[bit / 8] = uint8_t(b[bit / 8] ^ (1u << (bit % 8)));
            SnapshotFrame out;
            std::string error;
            SnapshotHeader h;
            ASSERT_TRUE(readSnapshotHeader(b.data(), b.size(), h, error) || !error.empty());
            // Chosen from the flipped header, since a delta whose distance turns to 0 has to be
            // read and rewritten as a full snapshot.
            const SnapshotFrame* useBase = h.baseDistance ? baseline : nullptr;
            if (!readSnapshot(s.layout, b.data(), b.size(), useBase, out, error)) {
                EXPECT_FALSE(error.empty());
                ++refused;
                continue;
            }
            ++accepted;
            std::vector<uint8_t> again(SnapshotSettings::kLargestPacket);
            // Reusing h carries a flipped sequence number into the rewritten packet, which a fixed
            // header would not match.
            again.resize(writeSnapshot(s.layout, h, out, useBase, nullptr, again.data(), again.size(), nullptr));
            EXPECT_EQ(again, b) << "bit " << bit;
        }
    }
    EXPECT_GT(accepted, 0u);
    EXPECT_GT(refused, 0u);
}

TEST(SnapshotCodec, AcknowledgementsRoundTripAndBadOnesAreRefused) {
    uint8_t buf[kSnapshotAckBytes];
    // The largest 16-bit number, and a 32-bit value with just its first and last bits set, would
    // show up a field cut short at either end.
    const SnapshotAck ack{65535, 0x80000001u};
    ASSERT_EQ(writeSnapshotAck(ack, buf), kSnapshotAckBytes);
    SnapshotAck back;
    std::string error;
    ASSERT_TRUE(readSnapshotAck(buf, sizeof buf, back, error));
    EXPECT_EQ(back, ack);
    EXPECT_FALSE(readSnapshotAck(buf, sizeof buf - 1, back, error));
    EXPECT_NE(error.find("expected 7"), std::string::npos);
    buf[0] = kSnapshotPacket;
    EXPECT_FALSE(readSnapshotAck(buf, sizeof buf, back, error));
    EXPECT_NE(error.find("not a snapshot acknowledgement"), std::string::npos);
}

TEST(SnapshotLayout, RefusesParentsThatAreNotEarlierBodiesAndBadArenas) {
    std::vector<SnapshotBody> bodies(3);
    // Body 1 hangs from body 2, which comes after it. With parents first, one pass from front to
    // back can place each body from a parent already placed.
    bodies[1].kind = SnapshotBodyKind::Jointed;
    bodies[1].parent = 2;
    const SnapshotLayout forward(bodies, {-1, -1, -1}, {1, 1, 1});
    EXPECT_FALSE(forward.valid());
    EXPECT_NE(forward.error().find("not an earlier body"), std::string::npos);
    bodies[1].parent = 0;
    EXPECT_TRUE(SnapshotLayout(bodies, {-1, -1, -1}, {1, 1, 1}).valid());
    EXPECT_FALSE(SnapshotLayout(bodies, {1, 1, 1}, {1, 1, 1}).valid());
    // The arena is part of the hash because the same position code means a different place in
    // another arena.
    EXPECT_NE(SnapshotLayout(bodies, {-1, -1, -1}, {1, 1, 1}).hash(), SnapshotLayout(bodies, {-2, -1, -1}, {1, 1, 1}).hash());
    EXPECT_FALSE(SnapshotLayout(std::vector<SnapshotBody>(SnapshotLayout::kMaxBodies + 1), {-1, -1, -1}, {1, 1, 1}).valid());
}

TEST(SnapshotCapture, ABodyWithANonFinitePoseKeepsItsLastCode) {
    SnapshotScene s(0, 0, 2);
    SnapshotCapture capture;
    SnapshotFrame frame;
    EXPECT_EQ(capture.capture(s.layout, s.poses.data(), frame), 0u);
    const BodyCode before = frame.bodies[1];
    // One bad component is enough to reject the pose. The value capture returns counts the bodies
    // that kept their old code, so it rises from 0 to 1.
    s.poses[1].position.x = std::nanf("");
    s.poses[0].position.x += 1;
    EXPECT_EQ(capture.capture(s.layout, s.poses.data(), frame), 1u);
    EXPECT_EQ(frame.bodies[1], before);
    EXPECT_TRUE(frame.bodies[1].known);
}

}  // namespace
}  // namespace tp
