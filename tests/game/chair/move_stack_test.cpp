// The base-4 move stack alone: pushes, the removal rules by stack depth, and the
// depth cap that keeps the arithmetic in range.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "game/chair/MC_Control.h"

using tetrapod::MC_Control;

namespace {
struct Step {
    int move;
    bool add;
    int32_t expect;
};

int32_t run(const std::vector<Step>& steps, int32_t start = 0) {
    int32_t a = start;
    for (const Step& s : steps) {
        a = MC_Control::stackAfter(a, s.move, s.add);
        EXPECT_EQ(a, s.expect) << "after " << (s.add ? "push " : "remove ") << s.move;
    }
    return a;
}
}  // namespace

TEST(MoveStack, SequencesOfPressesAndReleases) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"forward, backward, release backward: forward again", {{1, true, 1}, {2, true, 6}, {2, false, 1}}},
        {"forward, backward, release forward: backward stays", {{1, true, 1}, {2, true, 6}, {1, false, 2}}},
        {"the only move released: empty", {{2, true, 2}, {2, false, 0}}},
        {"a move already on top is not pushed twice", {{1, true, 1}, {1, true, 1}, {2, true, 6}, {2, true, 6}}},
        {"one-move stack cleared by a release of another move", {{1, true, 1}, {2, false, 0}}},
        {"release on the empty stack", {{3, false, 0}}},
        {"three moves, newest released", {{1, true, 1}, {2, true, 6}, {3, true, 27}, {3, false, 6}}},
        {"three moves, oldest released", {{1, true, 1}, {2, true, 6}, {3, true, 27}, {1, false, 11}}},
        {"three moves, middle released", {{1, true, 1}, {2, true, 6}, {3, true, 27}, {2, false, 7}}},
        {"ability, forward, release ability: forward", {{3, true, 3}, {1, true, 13}, {3, false, 1}}},
        {"backward then forward on a wheel leg: two moves", {{2, true, 2}, {1, true, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.steps);
    }
}

TEST(MoveStack, DeeperStacksDropDigitsByPosition) {
    // A second source (an on-screen button while the key is held) can push the
    // same move again with another one in between: 1,2,1 then 2 -> 1,2,1,2.
    int32_t a = run({{1, true, 1}, {2, true, 6}, {1, true, 25}, {2, true, 102}});
    // Newest digit matches: dropped.
    EXPECT_EQ(MC_Control::stackAfter(a, 2, false), 25);
    // Not newest, and a div 16 (= 6) is no move code: the "middle" rule applies,
    // b = 102 - 4 = 98, 98 div 4 + 98 mod 4 = 24 + 2 = 26 (digits 1,2,2).
    EXPECT_EQ(MC_Control::stackAfter(a, 1, false), 26);
    EXPECT_EQ(MC_Control::stackAfter(26, 1, false) % 4, 2) << "the leg re-poses from the digit on top";
}

TEST(MoveStack, DepthIsCappedWithoutOverflow) {
    int32_t a = 0;
    for (int i = 0; i < 100; ++i) {
        a = MC_Control::stackAfter(a, 1 + i % 2, true);
        ASSERT_GE(a, 0);
        ASSERT_LT(a, 1 << 30);
        EXPECT_EQ(a % 4, 1 + i % 2) << "the newest move stays on top";
    }
    // Arbitrary field values (written from the console) stay in range too.
    for (int32_t v : {INT32_MAX, INT32_MAX - 1, 1 << 30, -5}) {
        for (int m = 1; m <= 3; ++m) {
            EXPECT_GE(MC_Control::stackAfter(v, m, true), 0);
            EXPECT_GE(MC_Control::stackAfter(v, m, false), 0);
        }
    }
}
