// The split marker as an outside timer sees it: the file in the data folder
// and the "split" lines on the event stream, through the course's sequences.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/event_stream.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/course/AutoSplit.h"
#include "game/course/AutosplitData.h"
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

}  // namespace
