// A player's first two runs through the real binary, driven by the console:
// the language screen, the main menu, a level, the in-level settings and back,
// then a second run that goes straight to the main menu with the change kept.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/program_run.h"
#include "support/temp_dir.h"

using apptest::runProgram;

namespace {

struct GameRun {
    int exitCode = -1;
    std::vector<nlohmann::json> events;
    std::string err;

    // Answers of `scene` and `get`, in order; a float to three places.
    std::vector<std::string> replies() const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            if (e["event"] != "reply" || (e["command"] != "scene" && e["command"] != "get")) continue;
            std::string text = e["text"];
            if (text.find('.') != std::string::npos) text = std::to_string(std::stod(text)).substr(0, 5);
            out.push_back(text);
        }
        return out;
    }
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e["event"] == "sound") out.push_back(e["clip"]);
        return out;
    }
    int count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events) n += e["event"] == event;
        return n;
    }
};

// Runs the game on the data folder `base`/data with `script`.
GameRun play(const std::string& base, const std::string& name, const std::string& script) {
    const std::string file = base + "/" + name + ".console";
    std::ofstream(file) << script;
    auto r = runProgram(std::string(TETRAPOD_BINARY) + " --headless --quiet --data-dir " + base + "/data --script " +
                        file + " --events -");
    GameRun run;
    run.exitCode = r.exitCode;
    run.err = r.err;
    for (const std::string& line : r.outLines())
        if (!line.empty() && line[0] == '{') run.events.push_back(nlohmann::json::parse(line));
    return run;
}

const char* kFirstRun = R"(frames 2
scene
click LanguageScreen/Panel/English
frames 2
scene
click MainMenu/Panels/Main/Levels
frames 1
get MainMenu/Panels/Levels/Grid/0/Time Text text
get MainMenu/Panels/Levels/BestTotal Text text
click MainMenu/Panels/Levels/Grid/0
frames 3
scene
get LevelControl LevelControl level
tap <Keyboard>/escape
frames 2
click UIparent/Menu/Settings
frames 1
select UIparent/SettingMenu/Rows/musicvolume
tap <Keyboard>/leftArrow
frames 1
get UIparent/SettingMenu/Rows/musicvolume/Value Text text
get BGMControl AudioSource volume
click UIparent/SettingMenu/Back
click UIparent/Menu/MainMenu
frames 3
scene
click MainMenu/Panels/Main/Quit
frames 1
echo still-running
)";

const char* kSecondRun = R"(frames 2
scene
click MainMenu/Panels/Main/Settings
frames 1
get MainMenu/Panels/Settings/Rows/musicvolume/Value Text text
get BGMControl AudioSource volume
)";

}  // namespace

TEST(FrontEnd, AFirstRunChoosesTheLanguagePlaysAndKeepsTheSettingForTheNextRun) {
    const std::string base = tp::testing::freshTempDir("front-end");
    const GameRun first = play(base, "first", kFirstRun);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::vector<std::string> expected{"Language", "Main", "", "", "Levels", "0", "20", "0.200", "Main"};
    EXPECT_EQ(first.replies(), expected);
    EXPECT_EQ(first.count("quit"), 1);
    for (const auto& e : first.events)
        EXPECT_NE(e.value("text", ""), "still-running") << "the quit button ends the run at once";
    // Music from the first scene on, and the confirm sounds where they belong.
    const auto sounds = first.sounds();
    EXPECT_GE(std::count(sounds.begin(), sounds.end(), "high"), 3) << "level start, the volume step, quitting";
    EXPECT_GE(std::count(sounds.begin(), sounds.end(), "low"), 1) << "opening the in-level menu";
    EXPECT_GE(first.count("file_saved"), 2);

    const GameRun second = play(base, "second", kSecondRun);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const std::vector<std::string> kept{"Main", "20", "0.200"};
    EXPECT_EQ(second.replies(), kept) << "no language screen the second time, the volume kept";
}
