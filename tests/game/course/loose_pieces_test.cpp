// A level's loose crates and balls stay where the chair shoved them until the
// level is set up again: played for real on the toy box level (its own proof
// script does the shoving); a return to the save point (what a fall does)
// leaves them, a restart from the in-level menu puts them back.
#include <gtest/gtest.h>

#include <string>

#include "engine/console/console.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "engine/platform/runtime.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/content/course/CourseScene.h"
#include "game/content/levels/LevelTable.h"
#include "game/course/ChairData.h"
#include "game/course/LevelControl.h"
#include "game/course/Levels.h"
#include "game/game_setup.h"
#include "support/emulation.h"
#include "support/temp_dir.h"

namespace {
// One number picks the level option, the script file, the table row and the entry in Levels, so
// all four have to agree on it.
constexpr int kToyBox = 9;
}

TEST(LoosePieces, ShovedCratesAndBallsStayPutUntilTheRestartPutsThemBack) {
    TETRAPOD_SKIP_UNDER_EMULATION("the level scripts are timed against the x86-64 simulation");
    tp::RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    o.dataDir = tp::testing::freshTempDir("loose-pieces");
    // The chair is fixed here, not read from the script's first line as the level proof does, so a
    // script replayed with another chair needs this changed too.
    o.extra = {"--level", std::to_string(kToyBox), "--chair", "5"};
    tp::Runtime rt(o);
    tetrapod::registerGame(rt);
    ASSERT_TRUE(rt.console().execute(std::string("load ") + tetrapod::CourseScene::kSceneName));
    rt.console().runScript(std::string(TETRAPOD_SOURCE_DIR) + "/tests/scripts/course/level_" +
                           std::to_string(kToyBox) + ".console");
    tetrapod::LevelControl* lc = tetrapod::LevelControl::Instance.get();
    ASSERT_NE(lc, nullptr);
    // A run that falls short stops here, because the distances measured below only mean something
    // after the whole script has played out.
    ASSERT_TRUE(lc->ended) << "the chair shoved its way to the goal";

    // The row holds the authored positions, the baseline for each distance below.
    const tetrapod::LevelRow& row = *tetrapod::CourseScene::rows()[kToyBox];
    tp::GameObject* level = lc->Levels[kToyBox].get();
    ASSERT_NE(level, nullptr);
    const auto* parts = level->getComponent<tetrapod::Levels>();
    ASSERT_NE(parts, nullptr);
    auto pieceAt = [&](const tetrapod::LevelPiece& p) { return level->find(p.name)->transform().position(); };
    int loose = 0, moved = 0;
    for (const tetrapod::LevelPiece& p : row.pieces) {
        // A mass of zero or less marks a fixed piece; the later loops use the same test.
        if (p.mass <= 0) continue;
        ++loose;
        // Half a unit separates a shove from mere settling: a crate 0.4 from its place does not
        // count, one at 0.6 does.
        if ((pieceAt(p) - p.position).length() > 0.5f) ++moved;
    }
    EXPECT_EQ(size_t(loose), parts->GO.size()) << "every crate and ball is one of the level's loose objects";
    EXPECT_GE(moved, 4) << "the crates were shoved ahead and balls pushed aside";

    auto* body = tetrapod::chairSeat(*lc->currentChair)->getComponent<tetrapod::ChairData>();
    ASSERT_NE(body, nullptr);
    body->MovetoSavePoint();
    rt.console().execute("frames 2");
    int stillMoved = 0;
    for (const tetrapod::LevelPiece& p : row.pieces)
        if (p.mass > 0 && (pieceAt(p) - p.position).length() > 0.5f) ++stillMoved;
    // Comparing counts, not positions, lets a ball still roll a little in these two frames.
    EXPECT_EQ(stillMoved, moved) << "a return to the save point leaves the level as it is";

    lc->UITrigger();  // the in-level menu, paused
    lc->restart();
    rt.console().execute("frames 2");
    EXPECT_FALSE(lc->ended);
    for (const tetrapod::LevelPiece& p : row.pieces) {
        if (p.mass <= 0) continue;
        tp::GameObject* obj = level->find(p.name);
        // Far tighter than the 0.5 above, so a piece has to be put back, not just nudged closer.
        EXPECT_LT((obj->transform().position() - p.position).length(), 0.01f) << p.name << " is back";
        // Position alone could miss leftover speed: at 0.2 units a second, two frames at 60 a
        // second drift under 0.007.
        EXPECT_LT(obj->getComponent<tp::RigidBody>()->velocity().length(), 0.05f) << p.name << " is at rest";
    }
}
