// The split marker as an outside timer sees it: the file in the data folder
// and the "split" lines on the event stream, through the course's sequences.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console.h"
#include "engine/core/application.h"
#include "engine/core/event_stream.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/course/AutoSplit.h"
#include "game/course/AutosplitData.h"
#include "game/course/LevelControl.h"
#include "game/content/course/CourseScene.h"
#include "engine/core/prefs.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "game/menu/PlayerDataControl.h"
#include "support/temp_dir.h"

using namespace tetrapod;

namespace {

struct Autosplit : ::testing::Test {
    tp::World world;
    std::vector<int> events;
    int sink = -1;

    void SetUp() override {
        tp::Log::setPrintToStderr(false);
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        tp::Application::setDataPath(tp::testing::freshTempDir(std::string("split-") + info->name()));
        AutosplitData::reset();
        sink = tp::EventStream::addSink([this](const std::string& line) {
            auto j = nlohmann::json::parse(line);
            if (j["event"] == "split") events.push_back(j["splitIndex"].get<int>());
        });
    }
    void TearDown() override {
        tp::EventStream::removeSink(sink);
        AutosplitData::reset();
    }
    nlohmann::json file() const {
        std::ifstream in(AutosplitData::filePath());
        std::stringstream s;
        s << in.rdbuf();
        return nlohmann::json::parse(s.str());
    }
};

TEST_F(Autosplit, FirstAutoSplitReplacesAStaleFileWithMinusOneAndSurvivesLoads) {
    {
        std::ofstream stale(AutosplitData::filePath());
        stale << "{\"splitIndex\":8,\"changes\":4}\n";
    }
    tp::GameObject* holder = world.createObject("AutoSplit");
    auto* as = holder->addComponent<AutoSplit>();
    EXPECT_EQ(file(), (nlohmann::json{{"splitIndex", -1}, {"changes", 0}}));
    EXPECT_EQ(events, std::vector<int>{-1});
    EXPECT_EQ(as->splitIndex, -1);
    EXPECT_TRUE(holder->survivesSceneLoad());
}

// Menu, level start (scene start and set-up: one value), finish, save-point
// action (next level set up), back to the menu.
TEST_F(Autosplit, CourseSequenceChangesTheFileAndStreamOncePerChange) {
    auto* as = world.createObject("AutoSplit")->addComponent<AutoSplit>();
    const std::vector<int> writes{0, 5, 5, 8, 5, 0};
    for (int v : writes) {
        AutosplitData::set(v);
        world.runFrame(1.0f / 60);
        EXPECT_EQ(file()["splitIndex"], v);
        EXPECT_EQ(as->splitIndex, v);
    }
    EXPECT_EQ(events, (std::vector<int>{-1, 0, 5, 8, 5, 0}));
    EXPECT_EQ(file()["changes"], 5);
}

TEST_F(Autosplit, MarkerWrittenDirectlyIsPublishedByTheNextFrame) {
    auto* as = world.createObject("AutoSplit")->addComponent<AutoSplit>();
    AutosplitData::splitIndex = 8;
    world.runFrame(1.0f / 60);
    EXPECT_EQ(as->splitIndex, 8);
    EXPECT_EQ(file()["splitIndex"], 8);
    EXPECT_EQ(events, (std::vector<int>{-1, 8}));
}

// Through the real "Levels" scene: its start and the level set-up give one 5,
// finishing gives 8, the next level 5 again; a reload keeps the one AutoSplit.
TEST_F(Autosplit, CourseSceneStartFinishAndNextLevel) {
    tp::Console console{world};
    tp::Prefs::reload();
    tp::Input::reset();
    PlayerDataControl::reset();
    PlayerDataControl::ensureLoaded();
    tp::UiSystem::install(world, &console);
    world.registerScene(CourseScene::kSceneName, [](tp::World& w) { CourseScene::build(w); });
    world.loadSceneNow(CourseScene::kSceneName);
    for (int i = 0; i < 2; ++i) world.runFrame(1.0f / 60);
    LevelControl* lc = LevelControl::Instance.get();
    ASSERT_NE(lc, nullptr);
    EXPECT_EQ(file()["splitIndex"], 5);
    lc->endgame();
    EXPECT_EQ(file()["splitIndex"], 8);
    lc->setnewLevel(lc->level);  // what the save-point action does after a finish, on the last level shown
    world.runFrame(1.0f / 60);
    EXPECT_EQ(events, (std::vector<int>{-1, 5, 8, 5}));
    world.loadSceneNow(CourseScene::kSceneName);
    world.runFrame(1.0f / 60);
    int holders = 0;
    for (const auto& o : world.roots()) holders += o->getComponent<AutoSplit>() != nullptr;
    EXPECT_EQ(holders, 1);
    tp::Input::reset();
    PlayerDataControl::reset();
}

}  // namespace
