// Every course level can be finished by playing it: its committed script
// (tests/scripts/course/level_N.console) starts the course at level N with
// the chair its first line names ("# chair T") and drives it with inputs only
// (presses, releases, taps and frame advances through the real actions): a
// save point is activated on the way and the chair ends on the goal pad with
// the finish reported and its time recorded. The stone level has no goal pad:
// it ends when a stone lies in each of its four targets.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/console/console.h"
#include "engine/core/game_object.h"
#include "engine/platform/runtime.h"
#include "game/chair/MC_Control.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/content/chairs/ChairRigs.h"
#include "game/content/course/CourseScene.h"
#include "game/content/levels/LevelTable.h"
#include "game/course/LevelControl.h"
#include "game/course/SavePoints.h"
#include "game/game_setup.h"
#include "game/menu/PlayerDataControl.h"
#include "support/emulation.h"
#include "support/temp_dir.h"

namespace {

std::string proofScript(int level) {
    return std::string(TETRAPOD_SOURCE_DIR) + "/tests/scripts/course/level_" + std::to_string(level) + ".console";
}

// The chair type from the script's first line, "# chair T"; -1 without one.
// Any command but inputs and time is a failure text: a proof may not place,
// call or set anything.
struct ScriptCheck {
    int chair = -1;
    std::string fault;
};

ScriptCheck checkScript(const std::string& path) {
    static const std::set<std::string> inputs = {"frames", "steps", "seconds", "press", "release", "tap",
                                                 "gamepad", "mouse", "echo"};
    ScriptCheck c;
    std::ifstream in(path);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (n == 1) {
            if (first == "#" && second == "chair") words >> c.chair;
            if (c.chair < 0 || c.chair >= tetrapod::kChairTypeCount) c.fault = "line 1 is not '# chair T'";
            continue;
        }
        if (first.empty() || first[0] == '#') continue;
        if (!inputs.count(first) && c.fault.empty())
            c.fault = "line " + std::to_string(n) + " is not an input: " + line;
    }
    return c;
}

}  // namespace

class LevelProof : public ::testing::TestWithParam<int> {};

TEST_P(LevelProof, PlayedFromTheStartPadOverASavePointToTheFinish) {
    // The scripts are fixed presses timed on x86-64; the arm64 simulation
    // parts from it at the first step, and a fixed script lands elsewhere.
    TETRAPOD_SKIP_UNDER_EMULATION("the level scripts are timed against the x86-64 simulation");
    const int level = GetParam();
    const std::string script = proofScript(level);
    ASSERT_TRUE(std::filesystem::exists(script)) << "every level has its proof; none for level " << level;
    const ScriptCheck check = checkScript(script);
    ASSERT_EQ(check.fault, "") << script;

    tp::RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    o.dataDir = tp::testing::freshTempDir("level-proof-" + std::to_string(level));
    o.extra = {"--level", std::to_string(level), "--chair", std::to_string(check.chair)};
    tp::Runtime rt(o);
    tetrapod::registerGame(rt);
    ASSERT_TRUE(rt.console().execute(std::string("load ") + tetrapod::CourseScene::kSceneName));
    EXPECT_EQ(rt.console().runScript(script), 0) << "every line of " << script << " ran";

    const tetrapod::LevelControl* lc = tetrapod::LevelControl::Instance.get();
    ASSERT_NE(lc, nullptr) << "the course is loaded";
    ASSERT_NE(lc->currentChair.get(), nullptr);
    const float best = tetrapod::PlayerDataControl::playerdata.levelsbesttime[size_t(level)];
    const tetrapod::MC_Control* chair = lc->chairController();
    std::printf("level %d: finished in %s with chair type %d\n", level,
                tetrapod::LevelControl::timetoString(best).c_str(), chair ? chair->ChairID : -1);
    EXPECT_EQ(chair ? chair->ChairID : -1, check.chair) << "played with the chair the script names";
    EXPECT_EQ(lc->level, level) << "still on the level the script played";
    EXPECT_TRUE(lc->ended) << "the goal pad reported the finish";
    EXPECT_GT(best, 0.0f) << "a finishing time was recorded";
    EXPECT_LT(lc->savepointleft, 2) << "a save point was activated on the way";

    const tetrapod::LevelRow& row = *tetrapod::CourseScene::rows()[size_t(level)];
    if (!row.stoneTargets.empty()) {
        // The stone level ends with every stone target holding a stone.
        ASSERT_EQ(row.stoneTargets.size(), lc->level3flags.size()) << "one target for each of the level's flags";
        const tp::GameObject* levelObj = lc->Levels[size_t(level)].get();
        ASSERT_NE(levelObj, nullptr);
        for (size_t i = 0; i < row.stoneTargets.size(); ++i) {
            const tp::GameObject* target = levelObj->find("StoneTarget" + std::to_string(i));
            ASSERT_NE(target, nullptr) << "stone target " << i;
            const auto* sp = target->getComponent<tetrapod::SavePoints>();
            ASSERT_NE(sp, nullptr) << "stone target " << i;
            EXPECT_TRUE(sp->isOn) << "a stone lies in target " << i;
            EXPECT_TRUE(lc->level3flags[i]) << "target " << i << " reported its stone in the last step";
        }
        return;
    }
    // The seat is over the goal pad.
    ASSERT_TRUE(row.goal.has_value());
    const tp::Vec3 seat = tetrapod::chairSeat(*lc->currentChair)->transform().position();
    EXPECT_LT(std::abs(seat.x - row.goal->position.x), row.goal->size.x / 2 + 0.3f) << "seat x " << seat.x;
    EXPECT_LT(std::abs(seat.z - row.goal->position.z), row.goal->size.z / 2 + 0.3f) << "seat z " << seat.z;
}

INSTANTIATE_TEST_SUITE_P(Course, LevelProof, ::testing::Range(0, tetrapod::LevelControl::kMaxLevels),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });
