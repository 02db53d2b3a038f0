/*
 * Runs a host and a second peer in one process, each with its own physics world, and checks what
 * SnapshotReplication carries between them. Both peers are built from the same registrations, so a
 * template id means the same object on either side. The host simulates the balls, while the client
 * only shows them where the snapshots put them. Frames run only while a test pumps, so each
 * expectation about the other peer follows a pump.
 */
#include <gtest/gtest.h>

#include "engine/net/snapshot_replication.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "net_fixture.h"

namespace tp::net::testing {
namespace {

// Must differ from the fixture's template ids 1 and 2, which every Peer registers before it runs
// the function given here.
constexpr uint32_t kBallTemplate = 10;

// A peer with physics, a floor, a ball template and snapshots on its manager.
Peer physicsPeer() {
    return Peer([](NetworkManager& m) {
        World& world = m.gameObject().world();
        installPhysics(world);
        world.createObject("Floor")->addComponent<PlaneCollider>();
        m.registerTemplate(kBallTemplate, "Ball", [](GameObject& root) {
            root.addComponent<SphereCollider>()->setRadius(0.2f);
            root.addComponent<RigidBody>()->setDrag(0.5f);
        });
        m.gameObject().addComponent<SnapshotReplication>();
    });
}

// The list follows objects(), and the first test compares entry i of the host with entry i of the
// client, so both managers have to list the balls in the same order.
std::vector<RigidBody*> balls(Peer& p) {
    std::vector<RigidBody*> out;
    for (NetworkIdentity* id : p.manager->objects()) out.push_back(id->gameObject().getComponent<RigidBody>());
    return out;
}

TEST(SnapshotReplication, ClientsShowTheHostsBodiesAndNeverSimulateThem) {
    QuietLog quiet;
    Peer host = physicsPeer(), client = physicsPeer();
    startHost(host);
    join(client, host);
    for (int i = 0; i < 3; ++i) {
        WorldScope scope(*host.world);
        GameObject* ball = host.manager->instantiate(kBallTemplate);
        ball->transform().setPosition({float(i), 1.0f + float(i), 0});
        ball->getComponent<RigidBody>()->setVelocity({1, 2, float(i) - 1});
        ASSERT_TRUE(host.manager->spawn(ball));
    }
    // Positions can be compared only once the client knows all three bodies and has received a
    // snapshot. client() is tested for null before its receiver is read.
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] {
        auto* r = client.manager->gameObject().getComponent<SnapshotReplication>();
        return r->bodyCount() == 3 && r->client() && r->client()->receiver().any();
    }));
    float worstWhileMoving = 0;
    // Each frame advances the worlds by 1/60 s, so 120 frames cover two simulated seconds.
    for (int f = 0; f < 120; ++f) {
        pumpFrames({&host, &client}, 1);
        const std::vector<RigidBody*> h = balls(host), c = balls(client);
        ASSERT_EQ(c.size(), 3u);
        for (size_t i = 0; i < h.size(); ++i)
            worstWhileMoving = std::max(worstWhileMoving, distance(h[i]->transform().position(), c[i]->transform().position()));
    }
    // The client shows the host's world about a tenth of a second late, and
    // the balls fall and fly at a few metres a second.
    EXPECT_LT(worstWhileMoving, 1.0f);
    // Once the balls rest, the client's delay no longer shows, so the tolerance can shrink from 1
    // m to 5 mm.
    EXPECT_TRUE(pumpUntil({&host, &client}, [&] {
        const std::vector<RigidBody*> h = balls(host), c = balls(client);
        for (size_t i = 0; i < h.size(); ++i)
            if (distance(h[i]->transform().position(), c[i]->transform().position()) > 0.005f) return false;
        return true;
    }, 10));
    for (RigidBody* b : balls(client)) EXPECT_TRUE(b->isKinematic());
    for (RigidBody* b : balls(host)) EXPECT_FALSE(b->isKinematic());
    const auto* view = client.manager->gameObject().getComponent<SnapshotReplication>()->client();
    EXPECT_EQ(view->receiver().refused(), 0u);
    EXPECT_GT(host.manager->rates().snapshotBytes, 0u);
}

}  // namespace
// Snapshots go only to peers the host has accepted: one still waiting for its
// ticket to be checked, or refused, gets no stream of the host's world.
TEST(SnapshotReplication, OnlyAcceptedPeersGetTheStream) {
    QuietLog quiet;
    Peer host = physicsPeer(), waiting = physicsPeer();
    // The verifier only stores the answer function, which keeps the peer waiting until the test
    // calls it.
    std::vector<VerifyAnswer> pending;
    host.manager->setVerifier([&](const ConnectRequest&, VerifyAnswer answer) { pending.push_back(answer); });
    startHost(host);
    {
        WorldScope scope(*host.world);
        // Gives the host a body to stream, so the missing client is not explained by an empty
        // world.
        GameObject* ball = host.manager->instantiate(kBallTemplate);
        ball->transform().setPosition({0, 1, 0});
        ASSERT_TRUE(host.manager->spawn(ball));
    }
    std::string error;
    ASSERT_TRUE(waiting.manager->startClient("127.0.0.1", host.manager->port(), error)) << error;
    ASSERT_TRUE(pumpUntil({&host, &waiting}, [&] { return pending.size() == 1; }));
    // Thirty more frames give a peer that was wrongly let in the time to show up in clientCount.
    pumpFrames({&host, &waiting}, 30);
    auto* replication = host.manager->gameObject().getComponent<SnapshotReplication>();
    ASSERT_NE(replication->host(), nullptr);
    EXPECT_EQ(replication->host()->clientCount(), 0u) << "a peer awaiting its check is no client yet";
    pending[0](false, "the ticket is not this user's");
    ASSERT_TRUE(pumpUntil({&host, &waiting}, [&] { return waiting.manager->mode() == NetworkManager::Mode::Offline; }));
    // Pumps on after the refusal, in case it is what adds the peer to the stream.
    pumpFrames({&host, &waiting}, 10);
    EXPECT_EQ(replication->host()->clientCount(), 0u);
    auto* theirs = waiting.manager->gameObject().getComponent<SnapshotReplication>();
    EXPECT_EQ(theirs->bodyCount(), 0u);
}

}  // namespace tp::net::testing
