/*
 * Runs physics scenes as host and client and checks that the client's bodies follow the host's
 * through the snapshot path. A body set reads the host's poses, a capture turns them into codes,
 * and the client's set shows the decoded poses on its own bodies, which become kinematic. The
 * first test drives sender and receiver by hand without delay, the second destroys a body between
 * captures, and the last runs the host and client classes over two delayed queues. Body order
 * links the two sides, so each scene builds the same bodies in the same order.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/snapshot_client.h"
#include "engine/net/snapshot_host.h"
#include "engine/net/snapshot_physics.h"
#include "engine/net/snapshot_receiver.h"
#include "engine/net/snapshot_sender.h"
#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_world.h"

namespace tp {
namespace {

// A box seat with a capsule leg on a locked joint, a ball and a board on a
// sliding joint (not jointed for snapshots: its position is free along y).
struct Scene {
    // Declared first because physics is installed into it while the members are initialised.
    World world;
    PhysicsWorld& physics = installPhysics(world);
    std::vector<RigidBody*> bodies;

    // Bodies take their indices in creation order: 0 seat, 1 leg, 2 ball, 3 board. The tests use
    // these numbers, and the seat must precede the leg because a snapshot parent has to be an
    // earlier body.
    Scene() {
        world.createObject("Ground")->addComponent<PlaneCollider>();
        GameObject* seat = body("Seat", {0, 1.2f, 0});
        seat->getComponent<RigidBody>()->setAngularVelocity({0.5f, 2, 0.3f});
        GameObject* leg = body("Leg", {0.2f, 0.9f, 0.2f});
        leg->getComponent<RigidBody>()->setAngularVelocity({6, 0, 0});
        auto* hip = leg->addComponent<ConfigurableJoint>();
        hip->setConnectedBody(seat->getComponent<RigidBody>());
        // The leg's centre at y 0.9 plus 0.15 puts the joint at y 1.05, a little below the seat's
        // centre at 1.2.
        hip->setAnchor({0, 0.15f, 0});
        GameObject* ball = body("Ball", {2, 0.5f, 0});
        ball->getComponent<RigidBody>()->setVelocity({1, 2, 0});
        ball->getComponent<RigidBody>()->setDrag(1);  // comes to rest within seconds
        GameObject* board = body("Board", {0, 1.0f, 0.3f});
        auto* slide = board->addComponent<ConfigurableJoint>();
        slide->setConnectedBody(seat->getComponent<RigidBody>());
        slide->yMotion = JointMotion::Limited;
        physics.sync();
    }
    GameObject* body(const char* name, Vec3 at) {
        GameObject* o = world.createObject(name);
        o->transform().setPosition(at);
        o->addComponent<SphereCollider>()->setRadius(0.1f);
        bodies.push_back(o->addComponent<RigidBody>());
        return o;
    }
    void step() { world.runFrame(world.time().fixedDeltaTime); }
};

TEST(SnapshotPhysics, ClientCopiesFollowTheHostsBodiesWithoutSimulatingThem) {
    Scene host, client;
    // Both sides need the same corners, since the arena is part of the layout hash that packets
    // are checked against.
    SnapshotBodySet hostSet(host.bodies, {-16, -4, -16}, {16, 12, 16});
    SnapshotBodySet clientSet(client.bodies, {-16, -4, -16}, {16, 12, 16});
    ASSERT_TRUE(hostSet.layout().valid()) << hostSet.layout().error();
    EXPECT_EQ(hostSet.layout().body(1).kind, SnapshotBodyKind::Jointed);
    EXPECT_EQ(hostSet.layout().body(1).parent, 0u);
    EXPECT_EQ(hostSet.layout().body(3).kind, SnapshotBodyKind::Free);  // slides, so its position is sent
    EXPECT_EQ(hostSet.layout().hash(), clientSet.layout().hash());

    SnapshotSender sender(hostSet.layout());
    SnapshotReceiver receiver(clientSet.layout());
    SnapshotCapture capture;
    SnapshotFrame frame;
    std::vector<BodyPose> poses(hostSet.size()), decoded(clientSet.size());
    std::vector<uint8_t> visible(clientSet.size());
    std::array<uint8_t, SnapshotSettings::kLargestPacket> packet;
    float worstPosition = 0, worstAngle = 0;
    for (int t = 0; t < 90; ++t) {
        host.step();
        hostSet.readPoses(poses.data());
        EXPECT_EQ(capture.capture(hostSet.layout(), poses.data(), frame), 0u);
        const size_t n = sender.write(frame, packet.data());
        ASSERT_TRUE(receiver.receive(packet.data(), n));
        uint8_t ack[kSnapshotAckBytes];
        // writeAck fills the buffer and returns its length before receiveAck runs, as arguments
        // are evaluated first. The acknowledgement arrives at once, so the next packet can build
        // on this frame.
        sender.receiveAck(ack, receiver.writeAck(ack));
        framePoses(clientSet.layout(), receiver.frame(), decoded.data(), visible.data());
        clientSet.showPoses(decoded.data(), visible.data());
        client.step();  // a client step must not move them on
        // The poses were read before the client stepped, so drift added by the client's own
        // physics would count as error.
        for (size_t i = 0; i < poses.size(); ++i) {
            const Transform& c = client.bodies[i]->transform();
            worstPosition = std::max(worstPosition, distance(c.position(), poses[i].position));
            worstAngle = std::max(worstAngle, Quat::angle(c.rotation(), poses[i].rotation));
        }
    }
    for (RigidBody* b : client.bodies) EXPECT_TRUE(b->isKinematic());
    EXPECT_FALSE(host.bodies[2]->isKinematic());
    // The leg's position comes from its joint, which stretches a little under load.
    EXPECT_LT(worstPosition, 0.01f);
    EXPECT_LT(worstAngle, 0.25f);
}

TEST(SnapshotPhysics, ADestroyedHostBodyKeepsItsLastPose) {
    Scene host;
    SnapshotBodySet set(host.bodies, {-16, -4, -16}, {16, 12, 16});
    std::vector<BodyPose> poses(set.size());
    SnapshotCapture capture;
    SnapshotFrame frame;
    set.readPoses(poses.data());
    capture.capture(set.layout(), poses.data(), frame);
    // Taken before the ball is destroyed. The ball starts at over 2 m/s, so a code that still
    // followed it would change in the next step.
    const BodyCode ball = frame.bodies[2];
    host.world.destroy(&host.bodies[2]->gameObject());
    host.step();
    set.readPoses(poses.data());
    EXPECT_EQ(capture.capture(set.layout(), poses.data(), frame), 1u);
    EXPECT_EQ(frame.bodies[2], ball);
}

// A host and two clients in one process, packets delayed by 50 ms each way.
TEST(SnapshotPhysics, HostSendsAtItsRateAndClientsShowItsWorld) {
    Scene host;
    std::array<std::unique_ptr<Scene>, 2> clients{std::make_unique<Scene>(), std::make_unique<Scene>()};
    const Vec3 lo{-16, -4, -16}, hi{16, 12, 16};
    SnapshotBodySet hostSet(host.bodies, lo, hi);
    // at is the time of arrival. to holds the client's id in both queues, so in up it names the
    // sender.
    struct Packet {
        double at;
        uint32_t to;
        std::vector<uint8_t> bytes;
    };
    std::vector<Packet> down, up;
    double now = 0;
    SnapshotSettings settings;
    settings.arenaMin = lo, settings.arenaMax = hi;
    // now is captured by reference, so a packet sent at 1.00 is stamped to arrive at 1.05.
    SnapshotHost snapshots(hostSet, settings, [&](uint32_t c, const uint8_t* d, size_t n) {
        down.push_back({now + 0.05, c, {d, d + n}});
    });
    ASSERT_TRUE(snapshots.error().empty()) << snapshots.error();
    std::vector<std::unique_ptr<SnapshotBodySet>> sets;
    std::vector<std::unique_ptr<SnapshotClient>> views;
    for (uint32_t c = 0; c < 2; ++c) {
        sets.push_back(std::make_unique<SnapshotBodySet>(clients[c]->bodies, lo, hi));
        // c is captured by value because the callback outlives the loop variable. Ids start at 1,
        // so index c has id c + 1, and delivery subtracts 1 again to find the view.
        views.push_back(std::make_unique<SnapshotClient>(*sets[c], settings.sendRate, [&, c](const uint8_t* d, size_t n) {
            up.push_back({now + 0.05, c + 1, {d, d + n}});
        }));
        snapshots.addClient(c + 1);
    }
    size_t firstBytes = 0, movingBytes = 0;
    for (int frame = 0; frame < 300; ++frame, now += 1.0 / 60) {  // 5 s at 60 frames a second
        // This makes 20 host steps a second against 30 snapshots, so some snapshots repeat the
        // poses of the one before.
        if (frame % 3 == 0) host.step();  // the host's physics at its own pace
        snapshots.update(1.0 / 60);
        if (frame == 0) firstBytes = snapshots.lastSnapshotBytes();
        // Half a second in, well past the 0.1 s round trip, so acknowledged baselines exist by
        // now.
        if (frame == 30) movingBytes = snapshots.lastSnapshotBytes();
        // Delivers what is due. An acknowledgement sent while down is being walked joins up with
        // its own delay, so it does not grow the queue under iteration.
        for (auto* q : {&down, &up})
            for (size_t k = 0; k < q->size();) {
                Packet& p = (*q)[k];
                if (p.at > now) {
                    ++k;
                    continue;
                }
                if (q == &down) views[p.to - 1]->receive(p.bytes.data(), p.bytes.size(), now);
                else snapshots.receiveAck(p.to, p.bytes.data(), p.bytes.size());
                // Erasing moves the next packet into slot k, so k stays put, and p must not be
                // used after this.
                q->erase(q->begin() + long(k));
            }
        for (auto& v : views) v->show(now);
        for (auto& c : clients) c->step();
    }
    // 300 frames at 60 a second are 5 s, and 5 * 30 = 150; rounding in the summed time may shift
    // the count by one.
    EXPECT_NEAR(double(snapshots.ticks()), 150, 1);  // 30 a second
    EXPECT_LT(movingBytes, firstBytes);  // deltas once acknowledged
    for (auto& v : views) {
        EXPECT_EQ(v->buffer().underruns(), 0u);
        EXPECT_EQ(v->receiver().refused(), 0u);
    }
    // Settled by now: every copy where the host has its body.
    for (auto& c : clients)
        for (size_t i = 0; i < host.bodies.size(); ++i) {
            EXPECT_LT(distance(c->bodies[i]->transform().position(), host.bodies[i]->transform().position()), 0.01f) << i;
            EXPECT_TRUE(c->bodies[i]->isKinematic());
        }
    snapshots.receiveAck(9, nullptr, 0);  // a stranger: logged and dropped
}

}  // namespace
}  // namespace tp
