// The real program, headless, running a console script end to end.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {
// exitCode stays -1 when the program could not be started or was ended by a signal, so it never
// matches a real exit status. events holds one entry per complete output line, in order, including
// lines that failed to parse.
struct RunResult {
    int exitCode = -1;
    std::vector<nlohmann::json> events;
};

RunResult runGame(const std::string& args) {
    std::string dir = tp::testing::freshTempDir("headless");
    // args is pasted into a shell command unquoted, so one string can carry several options.
    // Dropping stderr leaves only standard output in the pipe.
    std::string cmd = std::string(TETRAPOD_BINARY) + " --headless --quiet --data-dir " + dir + " " + args +
                      " --events - 2>/dev/null";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[8192];
    std::string line;
    // fgets hands over at most 8191 characters at a time, so a longer line arrives in pieces and
    // is joined here until its newline. Text after the last newline is not recorded.
    while (std::fgets(buf, sizeof buf, p)) {
        line += buf;
        if (!line.empty() && line.back() == '\n') {
            // With exceptions turned off, a malformed line becomes a discarded value instead of
            // throwing, which leaves each test to decide how strict to be.
            r.events.push_back(nlohmann::json::parse(line, nullptr, false));
            line.clear();
        }
    }
    int status = pclose(p);
    // pclose returns a wait status, not an exit code; the code can be read from it only after a
    // normal exit.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
}  // namespace

TEST(HeadlessBinary, DemoScriptRunsAndReportsThroughTheEventStream) {
    RunResult r = runGame(std::string("--script ") + TETRAPOD_SOURCE_DIR + "/tests/scripts/demo.console");
    std::vector<std::string> replies;
    int errors = 0;
    bool loaded = false;
    for (auto& e : r.events) {
        // This must come before the lookups below, since indexing a discarded value by key throws.
        ASSERT_FALSE(e.is_discarded()) << "every line is JSON";
        if (e["event"] == "reply") replies.push_back(e["text"]);
        if (e["event"] == "error") ++errors;
        if (e["event"] == "scene_loaded" && e["scene"] == "Demo") loaded = true;
    }
    EXPECT_TRUE(loaded);
    // Stops the test here if replies are too few, because the fixed indexes below would read past
    // the end.
    ASSERT_GE(replies.size(), 3u);
    EXPECT_EQ(replies[0], "30");  // frames after "frames 30"
    EXPECT_EQ(replies[1], "7");
    EXPECT_EQ(replies.back(), "counter total 7") << "the script went on after its errors";
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(r.exitCode, 1) << "a failed command makes the exit code 1";
}

// The program registers the game and the sample scenes; the game's scene comes
// first unless --scene names another.
TEST(HeadlessBinary, FirstSceneIsTheGamesUnlessOneIsNamed) {
    struct Case {
        const char* args;
        const char* scene;  // empty: none loads
    };
    for (const Case& c : {Case{"", "Language"}, Case{"--scene Showcase", "Showcase"}, Case{"--scene Demo", "Demo"},
                          Case{"--scene Nowhere", ""}}) {
        RunResult r = runGame(std::string("--frames 2 ") + c.args);
        std::vector<std::string> loaded;
        bool errorLogged = false;
        for (auto& e : r.events) {
            if (e.is_discarded()) continue;
            if (e["event"] == "scene_loaded") loaded.push_back(e["scene"]);
            if (e["event"] == "log" && e["level"] == "error") errorLogged = true;
        }
        if (*c.scene) {
            // Comparing the whole list also fails when the scene loads twice or another one loads
            // before it.
            EXPECT_EQ(loaded, std::vector<std::string>{c.scene}) << c.args;
            EXPECT_FALSE(errorLogged) << c.args;
        } else {
            EXPECT_TRUE(loaded.empty()) << c.args;
            EXPECT_TRUE(errorLogged) << c.args << ": an unknown scene is named in an error";
        }
    }
}

TEST(HeadlessBinary, HelpListsOptionsAndBadOptionsFail) {
    std::string cmd = std::string(TETRAPOD_BINARY) + " --help";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    EXPECT_EQ(pclose(p), 0);
    EXPECT_NE(out.find("--headless"), std::string::npos);
    EXPECT_NE(out.find("--script"), std::string::npos);
    std::string bad = std::string(TETRAPOD_BINARY) + " --frame-time abc 2>/dev/null";
    // system also returns a wait status, so nonzero covers both a failing exit code and death by a
    // signal.
    EXPECT_NE(std::system(bad.c_str()), 0);
}
