// The game's command line through the real binary: a bad one stops it with
// the usage line and exit code 2; without a display it says so and stops,
// unless an invisible window is asked for.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/program_run.h"
#include "support/temp_dir.h"

using apptest::game;
using apptest::runProgram;

namespace {
// Clears the variables SDL would use to find a display or choose a driver, so the child sees no
// display even when the tests run on a desktop.
const std::string kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
}

// Each row is appended to "--headless --frames 1", so an option accepted by mistake ends after one
// frame with the wrong exit code instead of running on.
TEST(CommandLine, BadOptionsPrintTheErrorAndTheUsageLineAndExitWithTwo) {
    struct Case {
        const char* args;
        const char* message;
    };
    // The rows sit on the edges of the parsing: "--chair --quiet" must not take the next option as
    // its value, "10abc" must not pass as 10, and 18446744073709551616 is one more than a 64-bit
    // unsigned number holds. A nan answers false to both "below" and "above" comparisons, so a
    // range check has to reject it deliberately.
    const Case cases[] = {
        {"--chair 9", "--chair expects a chair type from 0 to 7, got '9'"},
        {"--chair x", "--chair expects a chair type from 0 to 7, got 'x'"},
        {"--chair", "--chair needs a value"},
        {"--chair --quiet", "--chair needs a value"},
        {"--bogus", "unknown option '--bogus'"},
        {"--bogus 3", "unknown option '--bogus'"},
        {"-x", "unknown option '-x'"},
        {"stray", "unexpected argument 'stray'"},
        {"--script", "--script needs a value"},
        {"--frames -1", "--frames expects a whole number from 0, got '-1'"},
        {"--frames 10abc", "--frames expects a whole number from 0, got '10abc'"},
        {"--seed 1e3", "--seed expects a whole number from 0 to 18446744073709551615, got '1e3'"},
        {"--seed 18446744073709551616",
         "--seed expects a whole number from 0 to 18446744073709551615, got '18446744073709551616'"},
        {"--frame-time 0", "--frame-time expects seconds above 0 and at most 1, got '0'"},
        {"--frame-time nan", "--frame-time expects seconds above 0 and at most 1, got 'nan'"},
        {"--android-field ORLU", "--android-field expects NAME=VALUE, got 'ORLU'"},
        {"--android-field =ORLU", "--android-field expects NAME=VALUE, got '=ORLU'"},
    };
    for (const Case& c : cases) {
        auto r = runProgram(game(std::string("--headless --frames 1 ") + c.args));
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_EQ(r.out, "") << c.args << ": nothing on standard output";
        // The newline in the searched text pins the end of the message: extra words after it on
        // the same line fail the test.
        EXPECT_NE(r.err.find(std::string("error: ") + c.message + "\n"), std::string::npos) << c.args << ": " << r.err;
        // The leading newline requires the usage text to start a line of its own, below the error.
        EXPECT_NE(r.err.find("\nusage: tetrapod [options]"), std::string::npos) << c.args << ": " << r.err;
    }
}

TEST(CommandLine, GoodOptionsRunAndHelpGoesToStandardOutput) {
    auto help = runProgram(game("--help"));
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    for (const char* word : {"--headless", "--offscreen", "--chair N", "Exit codes"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;

    // The chair type reaches the Sandbox: the rigs' trees differ.
    auto tree = [](const char* chair) {
        // The piped line is the console's input, so standard output holds the printed tree and can
        // be compared as one string.
        auto r = runProgram("echo 'tree SandboxChair' | " + game(std::string("--headless --quiet --scene Sandbox --chair ") + chair));
        EXPECT_EQ(r.exitCode, 0) << chair << ": " << r.err;
        return r.out;
    };
    const std::string chair0 = tree("0"), chair7 = tree("7");
    // Checked before the comparison below, since two differing outputs that contain no rig at all
    // would also count as unequal.
    EXPECT_NE(chair0.find("Seat"), std::string::npos);
    EXPECT_NE(chair0, chair7);
}

TEST(CommandLine, WithoutADisplayTheGameSaysSoAndStops) {
    const std::string script = tp::testing::freshTempDir("script") + "/quit.console";
    // With no arguments nothing limits the run, so a game that did open a window would go on until
    // the 60 second limit and return 124 instead of 3.
    for (const std::string& args : {std::string("--frames 3"), std::string("--script ") + script, std::string()}) {
        auto r = runProgram(kNoDisplay + game("--quiet " + args), 60);
        EXPECT_EQ(r.exitCode, 3) << args << ": " << r.err;
        EXPECT_NE(r.err.find("error: no display"), std::string::npos) << args << ": " << r.err;
        EXPECT_NE(r.err.find("--headless"), std::string::npos) << "the way out is named";
        EXPECT_EQ(r.out, "");
    }
}

// An invisible window only when asked for (--offscreen or SDL's own
// SDL_VIDEODRIVER=offscreen); it ends when its run does.
TEST(CommandLine, AnOffscreenWindowIsOpenedOnlyWhenAskedFor) {
    // In the second command env first removes the inherited SDL_VIDEODRIVER and then sets the new
    // value, so the prefix does not cancel the request.
    for (const std::string& how : {kNoDisplay + game("--offscreen"), kNoDisplay + "SDL_VIDEODRIVER=offscreen " + game("")}) {
        // SDL unloads the GL driver before a leak check at exit could name its
        // caches, so the child checks none; the in-process window tests do, with
        // the driver pinned.
        auto r = runProgram("ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 " + how + " --quiet --frames 3 --events -", 60);
        // Skips only when the run stopped with 3 and named OpenGL; any other failure falls through
        // to the checks below. The skip leaves the whole test, so the second way is not tried
        // either.
        if (r.exitCode == 3 && r.err.find("OpenGL") != std::string::npos) GTEST_SKIP() << "no OpenGL without a display";
        EXPECT_EQ(r.exitCode, 0) << how << ": " << r.err;
        bool opened = false;
        for (auto& line : r.outLines()) {
            // With exceptions turned off, a bad line gives a discarded value, and the assertion
            // can then print the line itself.
            auto e = nlohmann::json::parse(line, nullptr, false);
            ASSERT_FALSE(e.is_discarded()) << line;
            if (e["event"] == "log" && e["text"] == "window open, video driver offscreen") opened = true;
        }
        EXPECT_TRUE(opened) << how;
    }
}

TEST(CommandLine, AnEventStreamThatCannotBeWrittenStopsTheRun) {
    // The fresh folder has none of these subfolders, so opening the file fails. The options
    // themselves are well formed, which is why the exit code is 3 and not the 2 of a bad command
    // line.
    const std::string path = tp::testing::freshTempDir("events") + "/no/such/folder/events.jsonl";
    auto r = runProgram(game("--headless --quiet --frames 1 --events " + path));
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("error: cannot write the event stream to " + path), std::string::npos) << r.err;
}
