// The game as a phone's host drives it, through the real binary: the store
// platform given on the command line reaches the ad facade when the first
// scene makes it, and the host's answers arrive by object and method name.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/program_run.h"

using apptest::runProgram;

TEST(PhoneHost, TheStoreFromTheCommandLineAndTheHostsAnswersReachTheGame) {
    const std::string script =
        "frames 2\n"
        "call AdEmpty AdEmpty ADShowChaPing\n"
        "android-send AdEmpty SetAdTagToTrue\n"
        "call AdEmpty AdEmpty ADShowReward Reward\n"
        "android-send AdEmpty ReceiveRewardFromAndroid Reward\n"
        "android-send AdEmpty Quit\n"
        "quit\n";
    auto r = runProgram("printf '" + script + "' | " +
                        apptest::game("--headless --quiet --events - --scene Main --android-field platformName=TANVEY"));
    ASSERT_EQ(r.exitCode, 1) << "the refused message counts as an error: " << r.err;
    std::vector<std::string> calls, callbacks;
    std::string platformRead;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        auto e = nlohmann::json::parse(line);
        if (e["event"] == "android_field" && e["field"] == "platformName") platformRead = e["value"];
        if (e["event"] == "android_call") calls.push_back(e["method"].get<std::string>());
        if (e["event"] == "android_callback")
            callbacks.push_back(e["method"].get<std::string>() + (e["accepted"] == true ? "" : " refused"));
    }
    EXPECT_EQ(platformRead, "TANVEY");
    // On TANVEY the interstitial turns native; then the rewarded video.
    EXPECT_EQ(calls, (std::vector<std::string>{"ADShowNative", "ADShowReward"}));
    EXPECT_EQ(callbacks, (std::vector<std::string>{"SetAdTagToTrue", "ReceiveRewardFromAndroid", "Quit refused"}));
}
