// The physics console commands, the debug view and the reflected joint fields.
#include <string>
#include <vector>

#include "engine/console/console.h"
#include "engine/core/debug_draw.h"
#include "engine/core/event_stream.h"
#include "engine/core/reflection.h"
#include "tests/support/physics/reference_rig.h"
#include "physics_fixture.h"

using namespace tp;

TEST(PhysicsConsole, DebugViewAndInfo) {
    World world;
    Console console(world);
    PhysicsWorld& physics = installPhysics(world, console);
    world.createObject("Ground")->addComponent<PlaneCollider>();
    buildReferenceRig(world, {}, 1);
    std::vector<std::string> replies;
    // The sink receives other events too, so it keeps only replies. It refers to a local vector
    // and must be removed before the test ends.
    int sink = EventStream::addSink([&](const std::string& line) {
        if (line.find("\"reply\"") != std::string::npos) replies.push_back(line);
    });
    world.runFrame(0.02f);
    DebugDraw::clear();
    EXPECT_TRUE(console.execute("physics-debug on"));
    EXPECT_TRUE(physics.debugDraw());
    // This frame draws the lines counted next; the limit works out as 8·4 + 10·12 = 152.
    world.runFrame(0.02f);
    // Ten shapes and eight joints (three axes and the stretch line each), and more.
    EXPECT_GT(DebugDraw::lines().size(), 8u * 4 + 10u * 12);
    EXPECT_TRUE(console.execute("physics-debug off"));
    EXPECT_FALSE(physics.debugDraw());
    EXPECT_FALSE(console.execute("physics-debug sideways"));
    EXPECT_FALSE(console.execute("physics-info extra"));
    // The refused commands above may have replied as well; clearing leaves physics-info as the
    // source of the one reply expected.
    replies.clear();
    EXPECT_TRUE(console.execute("physics-info"));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_NE(replies[0].find("bodies 9 colliders 10 joints 8"), std::string::npos) << replies[0];
    EventStream::removeSink(sink);
    DebugDraw::clear();
}

TEST(PhysicsConsole, NamedSnapshotsRewindTheWorld) {
    World world;
    Console console(world);
    PhysicsWorld& physics = installPhysics(world, console);
    world.createObject("Ground")->addComponent<PlaneCollider>();
    ReferenceRig rig = buildReferenceRig(world, {}, 1);
    world.runFrame(0.02f);
    EXPECT_TRUE(console.execute("physics-save start"));
    uint64_t start = physics.stateHash();
    rig.joints[0]->targetRotation = Quat::euler(40, 0, 0);
    for (int i = 0; i < 20; ++i) world.runFrame(0.02f);
    // Proves that the world has moved on; otherwise the restore below could pass by doing nothing.
    ASSERT_NE(physics.stateHash(), start);
    EXPECT_FALSE(console.execute("physics-restore elsewhere"));
    EXPECT_FALSE(console.execute("physics-save"));
    EXPECT_TRUE(console.execute("physics-restore start"));
    EXPECT_EQ(physics.stateHash(), start);
    // The joint's target comes back too, so a snapshot covers the drive settings changed since and
    // not just the poses.
    EXPECT_EQ(rig.joints[0]->targetRotation, Quat());
    world.destroy(&rig.segments[7]->gameObject());
    // The frame lets the physics drop the destroyed segment. The save holds 9 bodies and the world
    // now 8, so the restore is refused.
    world.runFrame(0.02f);
    EXPECT_FALSE(console.execute("physics-restore start"));  // a body fewer
}

TEST(PhysicsConsole, DriveFieldsAreReflected) {
    phystest::PhysicsScene s;
    GameObject* o = s.body("Leg", {0, 1, 0});
    auto* j = o->addComponent<ConfigurableJoint>();
    const TypeInfo& t = Reflection::of<ConfigurableJoint>();
    // A dotted name reaches a member of the nested drive struct.
    const FieldInfo* spring = t.field("angularXDrive.positionSpring");
    ASSERT_NE(spring, nullptr);
    EXPECT_TRUE(spring->set(j, Value{50000.0}));
    EXPECT_EQ(j->angularXDrive.positionSpring, 50000.0f);
    const FieldInfo* target = t.field("targetRotation");
    ASSERT_NE(target, nullptr);
    Quat q = Quat::euler(45, 300, 270);
    EXPECT_TRUE(target->set(j, Value{q}));
    // An exact match, so the quaternion is stored as given and not passed through Euler angles.
    EXPECT_EQ(j->targetRotation, q);
    // Reflection hands a float back as a double; widening is exact, so FLT_MAX can be compared
    // with ==.
    EXPECT_EQ(std::get<double>(t.field("angularYZDrive.maximumForce")->get(j)), double(FLT_MAX));
    // write() answers with an error text, and an empty one means success.
    EXPECT_NE(t.field("stretch")->write(j, Value{1.0}), "");  // read-only
}
