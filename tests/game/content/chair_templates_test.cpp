// The eight chair templates: the structure the chair body and the controller
// rely on, and a chair that stands still on its own.
#include <gtest/gtest.h>

#include <set>

#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "game/arena/Legs1.h"
#include "game/chair/MC_Control.h"
#include "game/content/PhysicsLayers.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/content/chairs/ChairRigs.h"
#include "game/course/ChairData.h"

namespace {
// A bare world with gravity and an endless floor at height 0. The layers are installed first
// because that call also hands back the physics world whose gravity is set.
struct World {
    tp::World world;
    World() {
        tp::PhysicsWorld& pw = tetrapod::PhysicsLayers::install(world);
        pw.setGravity({0, -9.81f, 0});
        world.createObject("Ground")->addComponent<tp::PlaneCollider>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(1.0f / 60.0f);
    }
};
}  // namespace

TEST(ChairTemplates, EveryTypeHasTheRigTheGameExpects) {
    World w;
    // Collects the groups of all chairs spawned so far. The chairs share one world, 3 m apart
    // along x, so a group handed out twice would show up.
    std::set<int> groups;
    for (int type = 0; type < tetrapod::kChairTypeCount; ++type) {
        SCOPED_TRACE("chair type " + std::to_string(type));
        tp::GameObject* chair = tetrapod::spawnChair(w.world, type, {float(type) * 3, 0, 0});
        tp::GameObject* seat = chair->child(0)->child(0);
        ASSERT_EQ(seat, tetrapod::chairSeat(*chair));
        auto* c = seat->getComponent<tetrapod::MC_Control>();
        ASSERT_NE(c, nullptr) << "the controller sits on child 0 of child 0";
        EXPECT_EQ(c->ChairID, type);
        EXPECT_NE(seat->getComponent<tetrapod::Legs1>(), nullptr) << "the seat carries a leg link too";
        EXPECT_NE(chair->findDescendant("CamFollow"), nullptr);

        // A set drops duplicates, so a size of 1 proves that all bodies of this chair share one
        // group.
        std::set<int> chairGroups;
        for (auto* b : chair->getComponentsInChildren<tp::RigidBody>()) chairGroups.insert(b->collisionGroup());
        ASSERT_EQ(chairGroups.size(), 1u) << "one collision group per chair";
        EXPECT_NE(*chairGroups.begin(), 0);
        // insert() reports false in `second` when an earlier chair already took this group.
        EXPECT_TRUE(groups.insert(*chairGroups.begin()).second) << "groups differ between chairs";

        // Joints come in pairs: even indices are hips, and the odd index after each is the knee of
        // the same leg. Knee 5, for example, must be connected to the body of hip 4.
        for (int j = 0; j < 8; ++j) {
            tp::ConfigurableJoint* joint = c->legs[size_t(j)].get();
            ASSERT_NE(joint, nullptr) << "joint " << j;
            EXPECT_EQ(joint->gameObject().layer(), tetrapod::PhysicsLayers::Leg);
            EXPECT_NE(joint->gameObject().getComponent<tetrapod::Legs1>(), nullptr);
            // Knees hang from their leg's hip segment.
            if (j % 2 == 1) {
                EXPECT_EQ(joint->connectedBody(), c->legs[size_t(j - 1)]->gameObject().getComponent<tp::RigidBody>());
            }
        }
        // Foot points at the four leg tips, on the ground at rest.
        for (int k = 0; k < 4; ++k) {
            // Leg k ends at its knee segment, index 2k + 1, so leg 3 is searched from joint 7. No
            // frame has run yet, which makes this a check of the template's own measurements and
            // not of where the chair settles.
            tp::GameObject* foot = c->legs[size_t(2 * k + 1)]->gameObject().findDescendant("Foot");
            ASSERT_NE(foot, nullptr);
            EXPECT_NEAR(foot->transform().position().y, 0.0f, 1e-4f);
        }
        // Types 3 and 7 alone have special joints; the default branch makes sure that the others
        // carry none.
        switch (type) {
            case 3:
                ASSERT_EQ(c->specials.size(), 2u);
                EXPECT_TRUE(c->boxColliders[0] && c->boxColliders[1]);
                EXPECT_EQ(c->specials[0]->yMotion, tp::JointMotion::Limited);
                break;
            case 7:
                ASSERT_EQ(c->specials.size(), 5u);
                EXPECT_TRUE(c->stick);
                EXPECT_EQ(c->specials[0]->angularXDrive.positionSpring, 0.0f) << "wheels are velocity driven";
                break;
            default: EXPECT_TRUE(c->specials.empty());
        }
        EXPECT_TRUE(c->turncentre);
    }
}

TEST(ChairTemplates, EveryTypeStandsStillWithoutInput) {
    for (int type = 0; type < tetrapod::kChairTypeCount; ++type) {
        // Each type gets its own world, so one chair can't push or prop up another.
        World w;
        tp::GameObject* chair = tetrapod::spawnChair(w.world, type, {});
        tp::GameObject* seat = tetrapod::chairSeat(*chair);
        // Taken before the first frame, so the settling after the spawn counts towards the 5 cm of
        // allowed drift as well.
        tp::Vec3 start = seat->transform().position();
        w.frames(180);
        tp::Vec3 end = seat->transform().position();
        EXPECT_LT(tp::distance(start, end), 0.05f) << "chair type " << type;
        // An up.y of 0.99 is a lean of about 8 degrees.
        EXPECT_GT(seat->transform().up().y, 0.99f) << "chair type " << type;
    }
}

TEST(ChairTemplates, ChairBodyLinksEveryLegAndFoot) {
    World w;
    for (int type : {0, 7}) {
        tp::GameObject* chair = tetrapod::spawnChair(w.world, type, {float(type), 0, 0});
        // The component has to exist before the linking, which fills it in through a reference.
        auto* body = tetrapod::chairSeat(*chair)->addComponent<tetrapod::ChairData>();
        tetrapod::linkChairBody(*chair, *body);
        EXPECT_EQ(body->foot.size(), 4u);
        EXPECT_EQ(body->legs.size(), type == 7 ? 13u : 9u) << "seat, eight segments (and four wheels)";
        // The link runs both ways: the body lists the leg, and the leg points back to this same
        // body.
        for (auto& leg : body->legs) EXPECT_EQ(leg->ChairData.get(), body);
        EXPECT_EQ(body->camFollow.get(), chair->find("CamFollow"));
    }
}
