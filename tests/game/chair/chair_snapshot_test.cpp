// Physics snapshots of real chairs mid-stride on the ground: restoring and
// stepping again, in the same world or in a freshly built one, repeats the
// run bit for bit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chair_fixture.h"

namespace {

struct GroundContacts : tp::Component {
    int reports = 0;
    void onContactBegin(const tp::Contact&) override { ++reports; }
    void onContactStay(const tp::Contact&) override { ++reports; }
};

// One chair of every type, legs moving from held buttons.
struct Chairs {
    chairtest::ChairWorld w;
    std::vector<tp::GameObject*> chairs;
    GroundContacts* ground = nullptr;
    Chairs() {
        ground = w.world.findRoot("Ground")->addComponent<GroundContacts>();
        for (int type = 0; type < 8; ++type) chairs.push_back(w.spawn(type, {float(type % 4) * 2.0f, 0, float(type / 4) * 2.0f}));
    }
    void stride() {
        for (tp::GameObject* c : chairs) {
            tetrapod::MC_Control* mc = tetrapod::chairController(*c);
            for (int b : {1, 3, 4, 6}) mc->MobileButtonPerformed(b);
        }
        w.frames(45);
    }
    tp::PhysicsWorld& physics() { return *tp::PhysicsWorld::of(w.world); }
    // Physics alone, with the joint targets the controllers last set.
    uint64_t steps(int n) {
        for (int i = 0; i < n; ++i) physics().step(0.02f);
        return physics().stateHash();
    }
};

}  // namespace

TEST(ChairSnapshots, ChairsMidStrideRestoreBitForBit) {
    Chairs live;
    live.stride();
    tp::PhysicsState saved = live.physics().saveState();
    int before = live.ground->reports;
    uint64_t after = live.steps(100);
    int reports = live.ground->reports - before;
    EXPECT_GT(reports, 8 * 100);  // every chair stands on the ground throughout

    std::string error;
    ASSERT_TRUE(live.physics().restoreState(saved, error)) << error;
    before = live.ground->reports;
    EXPECT_EQ(live.steps(100), after);
    EXPECT_EQ(live.ground->reports - before, reports);

    Chairs joiner;
    ASSERT_TRUE(joiner.physics().restoreState(saved, error)) << error;
    EXPECT_EQ(joiner.steps(100), after);
}
