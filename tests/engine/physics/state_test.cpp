// Snapshots: save, step, restore, step again gives the same state bit for bit,
// in the same world and in a fresh one; mismatched worlds are refused.
#include <string>

#include "physics_fixture.h"
#include "tests/support/physics/reference_rig.h"

using namespace tp;
using namespace phystest;

namespace {

// Counts the contact and trigger reports of one object.
struct ContactCount : Component {
    int begin = 0, stay = 0, triggers = 0;
    void onContactBegin(const Contact&) override { ++begin; }
    void onContactStay(const Contact&) override { ++stay; }
    // An enter adds 1000 and a stay adds 1, so one number tells both: two enters and 37 stays make
    // 2037. This works while there are fewer than 1000 stays.
    void onTriggerBegin(Collider&) override { triggers += 1000; }
    void onTriggerStay(Collider&) override { ++triggers; }
};

// Two rigs on the ground, a ball dropping onto one, joint targets from a
// fixed script of the step number.
struct RigScene {
    PhysicsScene s;
    ReferenceRig a, b;
    ContactCount* feet = nullptr;
    explicit RigScene(bool withBall = true) {
        s.ground();
        a = buildReferenceRig(s.world, {}, 1);
        b = buildReferenceRig(s.world, {0.9f, 0, 0}, 2);
        feet = a.segments[1]->gameObject().addComponent<ContactCount>();
        if (withBall) {
            GameObject* ball = s.body("Ball", {0.1f, 1.4f, 0.1f}, 0.5f);
            ball->getComponent<SphereCollider>()->setRadius(0.08f);
        }
    }
    // Runs steps `from` up to but not including `to`. Targets are written only when i is a
    // multiple of 15, so a run resumed at 40 works with those of step 30 until step 45, and a
    // restore has to bring them back. A replay must pass the same step numbers, since the script
    // depends on i alone.
    void run(int from, int to) {
        for (int i = from; i < to; ++i) {
            if (i % 15 == 0) {
                // The angles go -40, -20, 0, 20, 40 and repeat every 75 steps: at i = 45, 45 / 15
                // = 3 gives 3 * 20 - 40 = 20.
                float angle = float((i / 15) % 5) * 20 - 40;
                for (size_t j = 0; j < 8; j += 2) {
                    a.joints[j]->targetRotation = Quat::euler(angle, 0, 0);
                    b.joints[j + 1]->targetRotation = Quat::euler(-angle, 0, angle * 0.5f);
                }
            }
            s.steps(1);
        }
    }
    uint64_t hash() const { return s.physics.stateHash(); }
};

}  // namespace

TEST(Snapshots, RestoreAndStepRepeatsTheRunBitForBit) {
    RigScene live;
    live.run(0, 40);
    PhysicsState saved = live.s.physics.saveState();
    uint64_t atSave = live.hash();
    Vec3 seatAtSave = live.a.seat->gameObject().transform().position();
    int begins = live.feet->begin, stays = live.feet->stay;
    ASSERT_GT(stays, 0);  // the foot stands on the ground when saved
    live.run(40, 140);
    uint64_t after = live.hash();
    int laterBegins = live.feet->begin - begins, laterStays = live.feet->stay - stays;
    ASSERT_NE(after, atSave);

    // Rewind in the same world, twice.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::string error;
        ASSERT_TRUE(live.s.physics.restoreState(saved, error)) << error;
        EXPECT_EQ(live.hash(), atSave);
        EXPECT_EQ(live.s.physics.stepCount(), saved.steps);
        int b0 = live.feet->begin, s0 = live.feet->stay;
        live.run(40, 140);
        EXPECT_EQ(live.hash(), after);
        // A contact that is touching at the save has to go on as a stay. If the restore lost the
        // pair, it would report a second begin and these increases would differ.
        EXPECT_EQ(live.feet->begin - b0, laterBegins);
        EXPECT_EQ(live.feet->stay - s0, laterStays);
    }

    // A late joiner: the same scene built afresh, at another moment of its own run.
    RigScene joiner;
    // Seven steps give the joiner poses, a step count and joint targets (-40 degrees from step 0)
    // of its own, which the restore must replace.
    joiner.run(0, 7);
    std::string error;
    ASSERT_TRUE(joiner.s.physics.restoreState(saved, error)) << error;
    EXPECT_EQ(joiner.hash(), atSave);
    EXPECT_EQ(joiner.a.seat->gameObject().transform().position(), seatAtSave);
    joiner.run(40, 140);
    EXPECT_EQ(joiner.hash(), after);
}

// A kinematic paddle swept by a script, balls it knocks about, a trigger
// riding on one ball and a static trigger zone they roll through.
struct PaddleScene {
    PhysicsScene s;
    GameObject* paddle;
    ContactCount* zone;
    PaddleScene() {
        s.ground();
        paddle = s.body<BoxCollider>("Paddle", {-1, 0.15f, 0});
        paddle->getComponent<BoxCollider>()->setSize({0.1f, 0.3f, 1});
        rb(paddle).setKinematic(true);
        for (int i = 0; i < 3; ++i) {
            GameObject* ball = s.body("Ball", {-0.7f + 0.25f * float(i), 0.1f, 0.1f * float(i)});
            ball->getComponent<SphereCollider>()->setRadius(0.1f);
            if (i == 0) {
                GameObject* halo = s.world.createObject("Halo", ball);
                auto* t = halo->addComponent<SphereCollider>();
                t->setRadius(0.3f);
                t->setTrigger(true);
            }
        }
        GameObject* z = s.staticBox("Zone", {0.8f, 0.2f, 0}, {0.6f, 0.4f, 2});
        z->getComponent<BoxCollider>()->setTrigger(true);
        zone = z->addComponent<ContactCount>();
    }
    // The paddle's place for step i is set before the step.
    void place(int i) { paddle->transform().setPosition({-1 + 0.02f * float(i % 60), 0.15f, 0}); }
    void run(int from, int to) {
        for (int i = from; i < to; ++i) {
            // The first place is left to the caller: the constructor's position equals place(0),
            // and a run from 30 counts on place(30) being already made or restored. Placing it
            // here again would hide a snapshot that had lost the pending move.
            if (i != from) place(i);
            s.steps(1);
        }
    }
};

TEST(Snapshots, KinematicGlidesAndTriggersComeBack) {
    PaddleScene live;
    live.run(0, 30);
    live.place(30);  // saved while the paddle has yet to glide there
    PhysicsState saved = live.s.physics.saveState();
    Vec3 paddleAtSave = live.paddle->transform().position();
    int zoneBefore = live.zone->triggers;
    live.run(30, 110);
    uint64_t after = live.s.physics.stateHash();
    int zoneReports = live.zone->triggers - zoneBefore;
    ASSERT_GT(zoneReports, 1000);  // something entered the zone

    PaddleScene joiner;
    joiner.run(0, 3);
    std::string error;
    ASSERT_TRUE(joiner.s.physics.restoreState(saved, error)) << error;
    EXPECT_EQ(joiner.paddle->transform().position(), paddleAtSave);
    zoneBefore = joiner.zone->triggers;
    joiner.run(30, 110);
    EXPECT_EQ(joiner.s.physics.stateHash(), after);
    // A begin reported in place of a stay would raise the sum by 999, so equal sums compare the
    // kind of report as well as the number.
    EXPECT_EQ(joiner.zone->triggers - zoneBefore, zoneReports);
}

TEST(Snapshots, JointFieldsComeBackWithTheBodies) {
    RigScene live(false);
    live.run(0, 20);
    ConfigurableJoint& hip = *live.a.joints[0];
    // No step runs between these writes and the save, so the snapshot must take the fields as they
    // are now, not as the last step saw them.
    hip.angularXDrive = {900, 4, 50};
    hip.targetAngularVelocity = {1, 0, 0};
    hip.angularYMotion = JointMotion::Locked;
    PhysicsState saved = live.s.physics.saveState();
    hip.angularXDrive = {};
    hip.targetRotation = Quat::euler(80, 0, 0);
    hip.targetAngularVelocity = {};
    hip.angularYMotion = JointMotion::Free;
    std::string error;
    ASSERT_TRUE(live.s.physics.restoreState(saved, error)) << error;
    EXPECT_EQ(hip.angularXDrive, (JointDrive{900, 4, 50}));
    EXPECT_EQ(hip.targetAngularVelocity, (Vec3{1, 0, 0}));
    EXPECT_EQ(hip.angularYMotion, JointMotion::Locked);
    // The script set this at step 15 to 1 * 20 - 40 = -20 degrees, so the 80 degrees written after
    // the save must be gone.
    EXPECT_EQ(hip.targetRotation, saved.joints[0].targetRotation);
}

TEST(Snapshots, AWorldOfOtherPartsIsRefusedAndKeepsItsState) {
    RigScene source;
    source.run(0, 10);
    const PhysicsState saved = source.s.physics.saveState();
    struct Case {
        const char* name;
        void (*change)(RigScene&);
        const char* message;
    };
    // Two rigs of eight joints make the 16. Destroying the ball takes a collider away too, yet the
    // message names bodies, so their count is compared first. The last case ties a segment's joint
    // to that same segment: it still counts as a joint but is not simulated. The lambdas capture
    // nothing, which lets them convert to the plain function pointer in Case.
    const Case cases[] = {
        {"a body fewer", [](RigScene& w) { w.s.world.destroy(w.s.world.findByPath("Ball")); },
         "the snapshot has 19 bodies, this world 18"},
        {"a body on another object", [](RigScene& w) { w.a.segments[3]->gameObject().setName("Tail"); },
         "body 4 is on 'Rig/Tail' here but on 'Rig/Leg1Lower' in the snapshot"},
        {"a joint fewer", [](RigScene& w) { w.b.joints[7]->setEnabled(false); }, "the snapshot has 16 joints, this world 15"},
        {"a collider more", [](RigScene& w) { w.s.staticBox("Step", {3, 0, 0}, {1, 0.2f, 1}); },
         "the snapshot has 20 colliders, this world 21"},
        {"a joint not simulated",
         [](RigScene& w) { w.a.segments[0]->gameObject().getComponent<ConfigurableJoint>()->setConnectedBody(w.a.segments[0]); },
         "joint 0 on 'Rig/Leg0Upper' is not simulated here but in the snapshot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both get the same change and the same steps, but only target is asked to restore, so
        // twin shows how it would have gone on otherwise.
        RigScene target, twin;
        c.change(target);
        c.change(twin);
        target.run(0, 5);
        twin.run(0, 5);
        Vec3 seatBefore = target.a.seat->gameObject().transform().position();
        uint64_t before = target.hash();
        std::string error;
        EXPECT_FALSE(target.s.physics.restoreState(saved, error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(target.hash(), before);
        EXPECT_EQ(target.a.seat->gameObject().transform().position(), seatBefore);
        // Nothing left behind: it steps on as its twin that was never asked.
        target.run(5, 30);
        twin.run(5, 30);
        EXPECT_EQ(target.hash(), twin.hash());
    }
}

namespace {
// Seals edited bytes with a fresh checksum (FNV-1a over the little-endian
// words of all but the last eight bytes, then the tail bytes), so the checks
// behind it are reached.
void reseal(std::vector<uint8_t>& b) {
    // The vector must hold at least eight bytes, since the unsigned subtraction would wrap
    // otherwise. The last eight are the checksum itself and stay out of the sum.
    const size_t n = b.size() - 8;
    // The start value and the multiplier have to match the decoder's, or the resealed cases would
    // stop at the checksum mismatch.
    uint64_t h = 1469598103934665603ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w = 0;
        for (size_t k = 0; k < 8; ++k) w |= uint64_t(b[i + k]) << (8 * k);
        h = (h ^ w) * 1099511628211ull;
    }
    for (; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    for (size_t k = 0; k < 8; ++k) b[n + k] = uint8_t(h >> (8 * k));
}
}  // namespace

TEST(Snapshots, BytesCarryTheSnapshotToAnotherWorld) {
    RigScene live;
    live.run(0, 40);
    const std::vector<uint8_t> bytes = encodePhysicsState(live.s.physics.saveState());
    live.run(40, 140);

    RigScene joiner;
    PhysicsState decoded;
    std::string error;
    ASSERT_TRUE(decodePhysicsState(bytes.data(), bytes.size(), decoded, error)) << error;
    ASSERT_TRUE(joiner.s.physics.restoreState(decoded, error)) << error;
    joiner.run(40, 140);
    EXPECT_EQ(joiner.hash(), live.hash());
    // Encoding the decoded state gives the same bytes, so the loop below can compare bytes to see
    // whether a state was touched.
    EXPECT_EQ(encodePhysicsState(decoded), bytes);

    struct Case {
        const char* name;
        void (*damage)(std::vector<uint8_t>&);
        const char* message;
    };
    // The format mark is checked before the checksum, so that case needs no reseal; damage meant
    // for the checks behind the checksum does. The body count is little-endian: three 0xff bytes
    // from b[16] make 0x00ffffff = 16777215. The extra byte goes in just before the eight checksum
    // bytes, and the one erased at end() - 9 is the last before them, so reseal still writes over
    // the checksum.
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, "too short for a physics snapshot (0 bytes)"},
        {"another format", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, "not a physics snapshot"},
        {"a flipped bit", [](std::vector<uint8_t>& b) { b[b.size() / 2] ^= 4; }, "checksum mismatch"},
        {"cut short", [](std::vector<uint8_t>& b) { b.pop_back(); }, "checksum mismatch"},
        {"a later version", [](std::vector<uint8_t>& b) { b[4] = 2; reseal(b); }, "snapshot version 2, this build reads 1"},
        {"a body count past the end",
         [](std::vector<uint8_t>& b) { b[16] = b[17] = b[18] = 0xff; reseal(b); }, "bodies: 16777215 records cannot fit"},
        {"a byte too many", [](std::vector<uint8_t>& b) { b.insert(b.end() - 8, 0); reseal(b); }, "1 bytes after the snapshot"},
        {"cut short and resealed", [](std::vector<uint8_t>& b) { b.erase(b.end() - 9); reseal(b); },
         "records cannot fit in the"},  // how many bytes are left depends on the pairs touching
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> b = bytes;
        c.damage(b);
        // Starts as a full state, so a decode that wrote part of its result before failing would
        // change the bytes checked below.
        PhysicsState kept = decoded;
        std::string why;
        EXPECT_FALSE(decodePhysicsState(b.data(), b.size(), kept, why));
        EXPECT_NE(why.find(c.message), std::string::npos) << why;
        EXPECT_EQ(encodePhysicsState(kept), bytes) << "the target is left as it was";
    }
}
