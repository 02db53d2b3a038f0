// The README's automation example through scripts/play.sh: standard output
// carries the event stream alone (the set-up and the build write to standard
// error), so every line parses as an event.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/program_run.h"
#include "support/temp_dir.h"

TEST(PlayScript, TheReadmeExampleGivesAnEventStreamOnStandardOutput) {
    const std::string example = "bash scripts/play.sh --headless --script docs/examples/first_walk.console --events -";
    std::ifstream readme(std::string(TETRAPOD_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << readme.rdbuf();
    ASSERT_NE(text.str().find(example), std::string::npos) << "the README shows this example";

    // play.sh builds into the folder of the binary under test, which is up to date.
    const auto build = std::filesystem::path(TETRAPOD_BINARY).parent_path().parent_path();
    auto r = apptest::runProgram("cd " + std::string(TETRAPOD_SOURCE_DIR) + " && TETRAPOD_BUILD_DIR=" + build.string() +
                                 " " + example + " --data-dir " + tp::testing::freshTempDir("data"), 300);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = r.outLines();
    ASSERT_FALSE(lines.empty());
    std::vector<std::string> positions;
    for (auto& line : lines) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(!e.is_discarded() && e.contains("event")) << "not an event: " << line;
        if (e["event"] == "value") positions.push_back(e["value"]);
    }
    EXPECT_EQ(positions.size(), 2u) << "the script asks for the seat's position twice";
    auto last = nlohmann::json::parse(lines.back());
    EXPECT_EQ(last["event"], "quit");
    EXPECT_EQ(last["errors"], 0);
}
