// Contact and trigger events, layers, ignored pairs, collision groups and queries.
#include <map>
#include <string>
#include <vector>

#include "physics_fixture.h"

using namespace tp;
using namespace phystest;

namespace {

// Counts what arrives per step, so a duplicate within one step shows.
struct EventProbe : Component {
    struct Counts {
        int begin = 0, stay = 0, triggerBegin = 0, triggerStay = 0;
    };
    // Looking up a name that has sent nothing inserts zero counts, so tests can check for zero
    // directly. Objects that share a name share an entry.
    std::map<std::string, Counts> byOther;  // keyed by the other collider's object
    // One tally for every kind of event and every other object: a maximum of 1 also means that
    // begin and stay did not arrive in the same step.
    int maxPerStep = 0, thisStep = 0;
    // Starts at the largest value, which no step of these short runs reaches, so the first event
    // counts as a new step.
    uint64_t lastStep = ~0ull;
    Contact last;
    // The callbacks call this first. Two events in step 5 raise thisStep to 2 and maxPerStep with
    // it; the first event of step 6 starts again from 1.
    void note() {
        uint64_t s = gameObject().world().time().fixedStepCount;
        if (s != lastStep) thisStep = 0;
        lastStep = s;
        maxPerStep = std::max(maxPerStep, ++thisStep);
    }
    void onContactBegin(const Contact& c) override {
        note();
        ++byOther[c.other->name()].begin;
        // Stored by value, so the tests can read the contact after the callback has returned.
        last = c;
    }
    void onContactStay(const Contact& c) override {
        note();
        ++byOther[c.other->name()].stay;
        last = c;
    }
    // Trigger callbacks receive a collider and no Contact, so the key comes from its object and
    // last keeps its old value.
    void onTriggerBegin(Collider& c) override {
        note();
        ++byOther[c.gameObject().name()].triggerBegin;
    }
    void onTriggerStay(Collider& c) override {
        note();
        ++byOther[c.gameObject().name()].triggerStay;
    }
};

}  // namespace

TEST(Contacts, BeginOnceThenStayEveryStepOnBothObjects) {
    PhysicsScene s;
    GameObject* floor = s.staticBox("Floor", {0, -0.5f, 0}, {4, 1, 4});
    auto* floorProbe = floor->addComponent<EventProbe>();
    GameObject* ball = s.body("Ball", {0, 0.6f, 0});
    ball->getComponent<SphereCollider>()->setRadius(0.25f);
    auto* ballProbe = ball->addComponent<EventProbe>();
    s.steps(50);  // falls 0.35 m, then rests
    // The later checks build on this landing, so a missing or repeated begin ends the test here.
    ASSERT_EQ(ballProbe->byOther["Floor"].begin, 1);
    EXPECT_EQ(floorProbe->byOther["Ball"].begin, 1);
    int stay = ballProbe->byOther["Floor"].stay;
    // Falling 0.35 m takes about 0.27 s, or 14 steps, which leaves about 36 of the 50 for resting
    // contact.
    EXPECT_GT(stay, 30);
    EXPECT_EQ(floorProbe->byOther["Ball"].stay, stay);
    s.steps(10);
    // Exactly one stay for each further step: a ball lying still has to keep reporting.
    EXPECT_EQ(ballProbe->byOther["Floor"].stay, stay + 10);
    EXPECT_EQ(ballProbe->maxPerStep, 1);
    EXPECT_EQ(floorProbe->maxPerStep, 1);
    // The ball's view: the static floor has no body, the normal points up at the ball.
    EXPECT_EQ(ballProbe->last.otherBody, nullptr);
    EXPECT_EQ(ballProbe->last.otherCollider, floor->getComponent<BoxCollider>());
    EXPECT_GT(ballProbe->last.normal.y, 0.9f);
    // The floor gets the same contact from its own side: the other body is the ball's and the
    // normal is reversed.
    EXPECT_EQ(floorProbe->last.otherBody, &rb(ball));
    EXPECT_LT(floorProbe->last.normal.y, -0.9f);
    EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.01f);
    // Lifted off, it begins again when it lands.
    ball->transform().setPosition({0, 1, 0});
    // The drop is 0.75 m from rest, about 20 steps, so 40 leave time to land once more.
    s.steps(40);
    EXPECT_EQ(ballProbe->byOther["Floor"].begin, 2);
}

TEST(Contacts, ReachTheColliderObjectAndTheBodyObjectWithRelativeVelocity) {
    PhysicsScene s;
    s.ground();
    GameObject* chair = s.world.createObject("Chair");
    chair->transform().setPosition({0, 1, 0});
    chair->addComponent<RigidBody>();
    auto* bodyProbe = chair->addComponent<EventProbe>();
    // The foot has a collider but no body of its own; it belongs to the body on its parent, which
    // is what makes two objects candidates for one contact.
    GameObject* foot = s.world.createObject("Foot", chair);
    foot->transform().setLocalPosition({0, -0.3f, 0});
    foot->addComponent<SphereCollider>()->setRadius(0.1f);
    auto* footProbe = foot->addComponent<EventProbe>();
    s.steps(3);
    EXPECT_EQ(foot->getComponent<SphereCollider>()->attachedRigidbody(), chair->getComponent<RigidBody>());
    // The foot is the chair's one collider, so the centre of mass sits at the foot, 0.3 below the
    // chair's origin.
    EXPECT_NEAR(rb(chair).worldCenterOfMass().y, chair->transform().position().y - 0.3f, 1e-4f);
    float impact = 0;
    for (int i = 0; i < 40 && footProbe->byOther["Ground"].begin == 0; ++i) {
        // Read before each step, so at the end it holds the speed just before the landing step;
        // reading it afterwards would give the speed already changed by the contact.
        impact = rb(chair).velocity().y;
        s.steps(1);
    }
    ASSERT_EQ(footProbe->byOther["Ground"].begin, 1);
    EXPECT_EQ(bodyProbe->byOther["Ground"].begin, 1);
    // The foot's underside starts 0.6 m up and reaches the ground at about 3.4 m/s. The negative
    // sign shows the velocity is that of the receiver's side relative to the other.
    EXPECT_LT(footProbe->last.relativeVelocity.y, -2.0f);
    // Gravity adds about 0.2 m/s in one step, which the 0.5 margin covers.
    EXPECT_NEAR(footProbe->last.relativeVelocity.y, impact, 0.5f);
}

TEST(Triggers, ReportEnterAndStayWithoutPushing) {
    PhysicsScene s;
    s.physics.setGravity({});
    GameObject* zone = s.staticBox("Zone", {0, 0, 0}, {1, 1, 1});
    zone->getComponent<BoxCollider>()->setTrigger(true);
    auto* zoneProbe = zone->addComponent<EventProbe>();
    GameObject* ball = s.body("Ball", {-1.5f, 0, 0});
    ball->getComponent<SphereCollider>()->setRadius(0.1f);
    auto* ballProbe = ball->addComponent<EventProbe>();
    rb(ball).setVelocity({2, 0, 0});
    // In 2 s the ball travels 4 m, from -1.5 to 2.5, so it has left the zone well before the
    // counts are read.
    s.steps(100);  // crosses the zone in about 0.6 s
    EXPECT_EQ(zoneProbe->byOther["Ball"].triggerBegin, 1);
    EXPECT_EQ(ballProbe->byOther["Zone"].triggerBegin, 1);
    int inside = zoneProbe->byOther["Ball"].triggerStay;
    EXPECT_NEAR(inside, 30, 3);  // (1 m + 0.2 m) / 2 m/s = 0.6 s, one per step
    EXPECT_EQ(ballProbe->byOther["Zone"].triggerStay, inside);
    EXPECT_EQ(zoneProbe->byOther["Ball"].begin, 0);
    // Unchanged speed shows that the overlap applied no force.
    EXPECT_NEAR(rb(ball).velocity().x, 2, 1e-4f);
    EXPECT_EQ(zoneProbe->maxPerStep, 1);
}

// Each world has to register these indices for itself; the constants carry no name with them.
constexpr int kLegLayer = 9, kPadLayer = 10;

TEST(Layers, EachWorldNamesItsOwnLayers) {
    PhysicsScene a, b;
    a.physics.registerLayer(kLegLayer, "Leg");
    a.physics.registerLayer(kPadLayer, "SavePoint");
    b.physics.registerLayer(kLegLayer, "Wheel");
    EXPECT_EQ(a.physics.layers().index("Default"), 0);
    EXPECT_EQ(a.physics.layers().index("Ignore Raycast"), 2);
    // A mask has one bit per layer, at the layer's index.
    EXPECT_EQ(a.physics.layers().mask({"Leg", "SavePoint"}), (1u << 9) | (1u << 10));
    EXPECT_EQ(b.physics.layers().find("Leg"), -1);
    EXPECT_EQ(b.physics.layers().name(kLegLayer), "Wheel");
    // An index out of range reads as an empty name here, while registering one throws.
    EXPECT_EQ(a.physics.layers().name(40), "");
    {
        // The static Layers functions answer for the world in scope, so the same lookup gives 10
        // here and -1 in the next block.
        WorldScope in(a.world);
        EXPECT_EQ(Layers::nameToLayer("SavePoint"), 10);
        EXPECT_EQ(Layers::layerToName(9), "Leg");
        EXPECT_EQ(Layers::nameToLayer(""), -1);
        // The static mask skips an unknown name and keeps the rest; the mask on a world's own
        // table, tried at the end of this test, throws instead.
        EXPECT_EQ(Layers::mask({"Leg", "nothing"}), 1u << 9);  // logs the unknown name
    }
    {
        WorldScope in(b.world);
        EXPECT_EQ(Layers::nameToLayer("SavePoint"), -1);
    }
    // Registering the same name again is harmless; conflicts are refused and change nothing.
    a.physics.registerLayer(kLegLayer, "Leg");
    struct Bad {
        int index;
        const char* name;
        const char* message;
    };
    // In turn: a name held by another index, an index held by another name, one past the last bit
    // of a 32-bit mask, a negative index, and an empty name.
    for (const Bad& bad : {Bad{11, "Leg", "already layer 9"}, Bad{9, "Arm", "already named 'Leg'"},
                           Bad{32, "Far", "out of range"}, Bad{-1, "Below", "out of range"}, Bad{13, "", "empty name"}}) {
        SCOPED_TRACE(bad.name);
        try {
            a.physics.registerLayer(bad.index, bad.name);
            // Reports without returning, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const LayerError& e) {
            EXPECT_NE(std::string(e.what()).find(bad.message), std::string::npos) << e.what();
        }
    }
    // Read after the five refusals: none of them left an entry behind, and the names come in index
    // order.
    EXPECT_EQ(a.physics.layers().names(), "Default, Ignore Raycast, Leg, SavePoint");
    try {
        a.physics.layers().mask({"Leg", "Wheel"});
        ADD_FAILURE() << "unknown name accepted";
    } catch (const LayerError& e) {
        EXPECT_NE(std::string(e.what()).find("unknown physics layer 'Wheel' (known: Default, Ignore Raycast, Leg, SavePoint)"),
                  std::string::npos)
            << e.what();
    }
}

TEST(Queries, OverlapSphereFindsCollidersByLayer) {
    PhysicsScene s;
    s.physics.registerLayer(kLegLayer, "Leg");
    s.physics.registerLayer(kPadLayer, "SavePoint");
    // The static calls below need to know which world they ask. No step is run in this test, so
    // the queries have to see new colliders, layer changes and enabling straight away.
    WorldScope in(s.world);
    GameObject* pad = s.staticBox("Pad", {0, -0.05f, 0}, {1, 0.1f, 1});
    pad->setLayer(kPadLayer);
    GameObject* trig = s.staticBox("Marker", {0.3f, 0, 0}, {0.2f, 0.2f, 0.2f});
    trig->setLayer(kPadLayer);
    trig->getComponent<BoxCollider>()->setTrigger(true);
    s.staticBox("Floor", {0, -0.05f, 0}, {5, 0.1f, 5});  // Default layer, same place
    GameObject* leg = s.body("Leg", {2, 0.5f, 0});
    leg->setLayer(kLegLayer);
    rb(leg).setKinematic(true);
    uint32_t save = Layers::mask({"SavePoint"});
    // Keeps the order of the results, so the comparisons below check order as well as content.
    auto names = [](const std::vector<Collider*>& v) {
        std::vector<std::string> n;
        for (Collider* c : v) n.push_back(c->gameObject().name());
        return n;
    };
    // A foot point just on the pad (radius 0.06 as the game's foot test).
    EXPECT_EQ(names(Physics::overlapSphere({0, 0.05f, 0}, 0.06f, save)), std::vector<std::string>{"Pad"});
    // The sphere reaches down to y = -0.01, just into the pad's top at 0. At x = 0.3 it also meets
    // the marker, which spans 0.2 to 0.4.
    EXPECT_EQ(names(Physics::overlapSphere({0.3f, 0.05f, 0}, 0.06f, save)), (std::vector<std::string>{"Pad", "Marker"}));
    // The last argument leaves triggers out, so the marker drops away.
    EXPECT_EQ(names(Physics::overlapSphere({0.3f, 0.05f, 0}, 0.06f, save, false)), std::vector<std::string>{"Pad"});
    EXPECT_TRUE(Physics::overlapSphere({0, 0.2f, 0}, 0.06f, save).empty());  // above it
    // Without a mask the floor on the Default layer is found too. The marker is not: the sphere
    // ends at x = 0.06.
    EXPECT_EQ(names(Physics::overlapSphere({0, 0.05f, 0}, 0.06f)), (std::vector<std::string>{"Pad", "Floor"}));
    EXPECT_EQ(names(Physics::overlapSphere({2, 0.5f, 0}, 0.06f, Layers::mask({"Leg"}))), std::vector<std::string>{"Leg"});
    pad->getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_TRUE(Physics::overlapSphere({0, 0.05f, 0}, 0.06f, save).empty());
    pad->getComponent<BoxCollider>()->setEnabled(true);
    EXPECT_EQ(Physics::overlapSphere({0, 0.05f, 0}, 0.06f, save).size(), 1u);
    // A negative radius finds nothing, at a point where a positive one has just found the pad.
    EXPECT_TRUE(Physics::overlapSphere({0, 0.05f, 0}, -1, save).empty());
}

TEST(Queries, RaycastHitsTheNearestColliderInTheMask) {
    PhysicsScene s;
    s.ground();
    s.staticBox("Near", {0, 0.5f, 2}, {1, 1, 0.2f});
    GameObject* far = s.staticBox("Far", {0, 0.5f, 4}, {1, 1, 0.2f});
    // Layer 5 has no registered name; a query mask works on the bit alone.
    far->setLayer(5);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0.5f, 0}, {0, 0, 1}, 10, Layers::kAll, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Near");
    // The box is centred at z = 2 and 0.2 thick, so its near face is at 1.9.
    EXPECT_NEAR(hit.distance, 1.9f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    // The nearer box lies on another layer, so the ray passes it and reports the one behind.
    ASSERT_TRUE(Physics::raycast({0, 0.5f, 0}, {0, 0, 1}, 10, 1u << 5, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Far");
    // The range ends at 1.5, short of the face at 1.9.
    EXPECT_FALSE(Physics::raycast({0, 0.5f, 0}, {0, 0, 1}, 1.5f, Layers::kAll, hit));
    // At z = 0.5 the downward ray misses both boxes and reaches the ground.
    ASSERT_TRUE(Physics::raycast({0, 3, 0.5f}, {0, -1, 0}, 10, Layers::kAll, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Ground");
    EXPECT_NEAR(hit.point.y, 0, 1e-4f);
    // A zero direction counts as a miss, even with the ground below the origin.
    EXPECT_FALSE(Physics::raycast({0, 3, 0}, {0, 0, 0}, 10, Layers::kAll, hit));
}

// Two balls dropped onto each other: whether they touch under each rule.
TEST(Filtering, IgnoredPairsGroupsAndLayersKeepPartsApart) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything; they get
        // both balls as arguments.
        void (*setup)(GameObject* lower, GameObject* upper);
        bool touch;
    };
    const Case cases[] = {
        {"plain", [](GameObject*, GameObject*) {}, true},
        {"ignored pair",
         [](GameObject* a, GameObject* b) {
             Physics::ignoreCollision(a->getComponent<Collider>(), b->getComponent<Collider>(), true);
         },
         false},
        {"ignored then restored",
         [](GameObject* a, GameObject* b) {
             Physics::ignoreCollision(a->getComponent<Collider>(), b->getComponent<Collider>(), true);
             // Restored with the colliders the other way round: an ignored pair has no order.
             Physics::ignoreCollision(b->getComponent<Collider>(), a->getComponent<Collider>(), false);
         },
         true},
        {"same group", [](GameObject* a, GameObject* b) { rb(a).setCollisionGroup(3); rb(b).setCollisionGroup(3); }, false},
        {"other groups", [](GameObject* a, GameObject* b) { rb(a).setCollisionGroup(3); rb(b).setCollisionGroup(4); }, true},
        {"layers ignored",
         [](GameObject* a, GameObject* b) {
             a->setLayer(kLegLayer);
             b->setLayer(12);
             Physics::ignoreLayerCollision(kLegLayer, 12);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case keeps one case's ignore rules out of the next.
        PhysicsScene s;
        GameObject* lower = s.body("Lower", {0, 0.5f, 0});
        // A kinematic lower ball does not fall away, so the upper one can come to rest on it.
        rb(lower).setKinematic(true);
        GameObject* upper = s.body("Upper", {0, 1.6f, 0});
        c.setup(lower, upper);
        auto* probe = upper->addComponent<EventProbe>();
        s.steps(40);
        EXPECT_EQ(probe->byOther["Lower"].begin > 0, c.touch);
        // The default radius is 0.5, so a touching ball rests near 1.5, a little below its start
        // at 1.6. One that passes through has 0.8 s to fall and ends far below 1.4.
        EXPECT_EQ(upper->transform().position().y > 1.4f, c.touch);
    }
}

TEST(Filtering, ALayerChangeAppliesToPairsAlreadyTouching) {
    PhysicsScene s;
    GameObject* floor = s.staticBox("Floor", {0, -0.5f, 0}, {4, 1, 4});
    GameObject* ball = s.body("Ball", {0, 0.5f, 0});
    s.steps(30);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.01f);
    s.physics.ignoreLayerCollision(0, 7, true);
    // The ball stays on layer 0 and already rests on the floor; the rule starts to apply to this
    // pair when the floor moves to layer 7.
    floor->setLayer(7);
    s.steps(20);
    // In 0.4 s of free fall the ball drops about 0.78 m, from 0.5 to below zero. A ball lying
    // still has to start moving again for this.
    EXPECT_LT(ball->transform().position().y, 0.0f);
}

TEST(Filtering, IgnoringOnePartOfABodyLeavesItsOtherPartsColliding) {
    PhysicsScene s;
    GameObject* floor = s.staticBox("Floor", {0, -0.5f, 0}, {4, 1, 4});
    GameObject* body = s.world.createObject("Body");
    body->transform().setPosition({0, 1, 0});
    body->addComponent<RigidBody>();
    GameObject* low = s.world.createObject("Low", body);  // hangs 0.3 m below the high part
    low->transform().setLocalPosition({0.5f, -0.3f, 0});
    low->addComponent<SphereCollider>()->setRadius(0.1f);
    GameObject* high = s.world.createObject("High", body);
    high->transform().setLocalPosition({-0.5f, 0, 0});
    high->addComponent<SphereCollider>()->setRadius(0.1f);
    auto* probe = low->addComponent<EventProbe>();
    // Names the low part's collider, not the body, so the high part must still land.
    Physics::ignoreCollision(low->getComponent<Collider>(), floor->getComponent<Collider>(), true);
    s.steps(100);
    EXPECT_EQ(probe->byOther["Floor"].begin, 0);
    // The same through layers: a part on its own layer that the floor's ignores.
    Physics::ignoreCollision(low->getComponent<Collider>(), floor->getComponent<Collider>(), false);
    // The pair rule has just been lifted, so from here the layers alone keep the low part and the
    // floor apart.
    Physics::ignoreLayerCollision(0, 13);
    low->setLayer(13);
    // The first half leaves the body on the floor, so pose and both velocities are reset to repeat
    // the same drop.
    body->transform().setPositionAndRotation({0, 1, 0}, Quat::identity());
    rb(body).setVelocity({});
    rb(body).setAngularVelocity({});
    s.steps(100);
    // It came to rest on the high part, the low one sunk through the floor.
    EXPECT_LT(low->transform().position().y, 0);
    // The high sphere has a radius of 0.1, so resting on the floor puts its centre near 0.1, the
    // middle of this band.
    EXPECT_GT(high->transform().position().y, 0.05f);
    EXPECT_LT(high->transform().position().y, 0.15f);
    // The counter was not reset between the halves, so zero here covers both drops.
    EXPECT_EQ(probe->byOther["Floor"].begin, 0);
}
