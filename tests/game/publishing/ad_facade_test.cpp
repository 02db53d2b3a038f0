// The ad facade over the host boundary, driven through the console: the
// store platform's rules, rewarded videos and their results, the dialogs,
// the single facade and the log switched off before the first frame.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "publishing_fixture.h"

using namespace tetrapod;
using tetrapod::testing::PublishingRun;
using Calls = std::vector<std::string>;

// Loads scenes in a PublishingRun, drives the AdEmpty facade by console commands and direct calls,
// and compares the host calls, log lines and time scale that follow. With the scripted Android
// host, requests are recorded and answers come back through android-send, so a test decides when
// and how a video ends. The platform field is set before the First scene loads, since the facade
// keeps the platform it found when it started. Direct calls that request an ad or open a panel run
// inside a WorldScope for the world of the run.
TEST(AdFacadePlatform, HostTextPicksThePlatformAndItsAdRules) {
    struct Case {
        const char* hostText;  // nullptr: the desktop host, which has no field
        AdEmpty::platformName platform;
        // Host calls expected from ADShowNative false and from ADShowChaPing; an empty list means
        // that the request was refused.
        Calls nativeNotApplied, chaPing;
    } cases[] = {
        {nullptr, AdEmpty::KESTA, {}, {"ADShowChaPing"}},
        {"KESTA", AdEmpty::KESTA, {}, {"ADShowChaPing"}},
        {"ORLU", AdEmpty::ORLU, {"ADShowNative"}, {"ADShowChaPing"}},
        {"TANVEY", AdEmpty::TANVEY, {}, {"ADShowNative"}},
        {"orlu", AdEmpty::KESTA, {}, {"ADShowChaPing"}},  // not a platform text: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostText ? c.hostText : "desktop");
        PublishingRun p(std::string("platform-") + (c.hostText ? c.hostText : "none"));
        if (c.hostText) {
            // The host is switched on before its field is set, and both come before the scene that
            // creates the facade.
            ASSERT_TRUE(p.run("android-host script"));
            ASSERT_TRUE(p.run(std::string("android-field platformName ") + c.hostText));
        }
        ASSERT_TRUE(p.run("load First"));
        p.frames(1);
        EXPECT_EQ(AdEmpty::CurrentPlatform(), c.platform);

        p.clear();
        // With false, only ORLU passes the request on. Elsewhere the refusal is logged and the
        // host hears nothing, so the log line is expected exactly where the call list is empty.
        ASSERT_TRUE(p.run("call AdEmpty AdEmpty ADShowNative false"));
        EXPECT_EQ(p.hostCalls(), c.nativeNotApplied);
        EXPECT_EQ(p.logged("非奥鲁平台，原生已禁用"), c.nativeNotApplied.empty());
        p.clear();
        // With true, the platform rule does not apply and the host gets the call in all the cases.
        ASSERT_TRUE(p.run("call AdEmpty AdEmpty ADShowNative true"));
        EXPECT_EQ(p.hostCalls(), Calls{"ADShowNative"});
        p.clear();
        // On TANVEY the interstitial becomes a native ad. That request gets through although a
        // plain ADShowNative false is refused on the same platform.
        ASSERT_TRUE(p.run("call AdEmpty AdEmpty ADShowChaPing"));
        EXPECT_EQ(p.hostCalls(), c.chaPing);
        EXPECT_EQ(p.logged("TANVEY平台插屏自动转化为原生"), c.platform == AdEmpty::TANVEY);
    }
    EXPECT_EQ(AdEmpty::CurrentPlatform(), AdEmpty::KESTA) << "the platform ends with its run";
}

TEST(AdFacadePlatform, BridgeOperationsCallTheirHostMethodsWithTheirLogTexts) {
    PublishingRun p("bridge");
    ASSERT_TRUE(p.run("android-host script"));
    ASSERT_TRUE(p.run("load First"));
    struct Op {
        const char* call;
        // The host method can have another name than the facade's: ADShowMoreExciting calls
        // MoreExciting, and Btn_CloseNativeAd calls DestroyNativeAd.
        const char* method;
        const char* log;  // "" none
    } ops[] = {
        {"ADShowKaiPing", "ADShowKaiPing", "ADShowKaiPing"},
        {"ADShowBanner", "ADShowBanner", "ADShowBanner"},
        {"ADShowNative_IntervalTime", "ADShowNative_IntervalTime", "ADShowNative_IntervalTime"},
        {"ADShowNative_IntervalNumber", "ADShowNative_IntervalNumber", "ADShowNative_IntervalNumber"},
        {"ADShowQuit", "ADShowQuit", ""},
        {"ADShowMoreExciting", "MoreExciting", "ADShowMoreExciting"},
        {"ADShowMobileType", "ADShowMobileType", "ADShowMobileType"},
        {"YinSiZhengCe", "YinSiZhengCe", "YinSiZhengCe"},
        {"CloseAD", "CloseAD", "关闭广告"},
        {"OpenAD", "OpenAD", "打开广告"},
        {"SignoutOnlyAccount", "SignOutOnlyAccount", ""},
        {"Btn_EnableShowBanner", "EnableShowBanner", "EnableShowBanner"},
        {"Btn_DisableShowBanner", "DisableShowBanner", "DisableShowBanner"},
        {"Btn_CloseNativeAd", "DestroyNativeAd", "CloseNativeAd"},
    };
    for (const Op& op : ops) {
        // Empties the recorded calls and log lines, so the checks below see this operation alone
        // and also catch a second host call.
        p.clear();
        ASSERT_TRUE(p.run(std::string("call AdEmpty AdEmpty ") + op.call));
        EXPECT_EQ(p.hostCalls(), Calls{op.method}) << op.call;
        if (*op.log) EXPECT_TRUE(p.logged(op.log)) << op.call;
        else EXPECT_TRUE(p.logLines.empty()) << op.call << " logs nothing";
    }
    // The static forms skip the platform rules.
    AdEmpty::platform = AdEmpty::TANVEY;
    p.clear();
    tp::WorldScope scope(p.world());
    // With the platform set to TANVEY, the member function would send ADShowNative; the static
    // form still sends ADShowChaPing. The recorded text of a call carries its argument in
    // brackets.
    AdEmpty::ADShowChaPing_Static();
    AdEmpty::ADShowReward_Static("x");
    EXPECT_EQ(p.hostCalls(), (Calls{"ADShowChaPing", "ADShowReward(x)"}));
}

TEST(AdFacadeReward, HostResultsDecideTheRewardAndAlwaysResumeAndCallBack) {
    struct Case {
        const char* answer;
        bool rewarded;
    } cases[] = {
        {"Reward", true},
        {"Reward_fail", false},   // contains "fail", even after "Reward"
        {"fail", false},
        {"宝箱激励", false},        // the chest's award echoed back
        {"reward", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        PublishingRun p(std::string("reward-") + std::to_string(&c - cases));
        ASSERT_TRUE(p.run("android-host script"));
        ASSERT_TRUE(p.run("load First"));
        // The message is addressed to the AdEmpty object by name, so it can only be sent once the
        // scene has created it.
        ASSERT_TRUE(p.run("android-send AdEmpty SetAdTagToTrue"));
        p.frames(1);
        AdEmpty& ad = *AdEmpty::Instance;
        EXPECT_TRUE(ad.AdTag);
        int rewards = 0, ends = 0;
        ad.addRewardVideoEndCallback(ad, [&] { ++ends; });
        {
            tp::WorldScope scope(p.world());
            // An empty text skips the question dialog and goes straight to the video.
            ad.ShowRewardPanel("", [&] { ++rewards; });
        }
        EXPECT_EQ(p.timeScale(), 0) << "paused while the video plays";
        EXPECT_EQ(p.hostCalls(), Calls{"ADShowReward(Reward)"});
        p.frames(3);
        EXPECT_EQ(p.timeScale(), 0) << "a host that has not answered leaves the game paused";

        ASSERT_TRUE(p.run(std::string("android-send AdEmpty ReceiveRewardFromAndroid \"") + c.answer + "\""));
        // The match is case-sensitive, so "reward" earns nothing, and "fail" outweighs "Reward"
        // when both are in the answer.
        EXPECT_EQ(rewards, c.rewarded ? 1 : 0);
        // The end callback runs for failed videos too, and the time scale returns to 1 with it. If
        // either depended on success, a failed video would leave the game paused.
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(p.timeScale(), 1);
        EXPECT_TRUE(p.logged("激励视频播放结束回调"));

        // A reward runs once; one left pending by a failed video runs on the next success.
        ASSERT_TRUE(p.run("android-send AdEmpty ReceiveRewardFromAndroid Reward"));
        // The total is 1 on both paths. After "Reward" the callback was already used up, so this
        // answer adds nothing; after a failed answer it was still waiting and runs now.
        EXPECT_EQ(rewards, 1);
        // Unlike the reward, the end callback stays registered and runs once for each answer.
        EXPECT_EQ(ends, 2);
    }
}

TEST(AdFacadeReward, WithoutAdsARewardIsGrantedAtOnceAndTheGameRuns) {
    PublishingRun p("noads");
    ASSERT_TRUE(p.run("load First"));
    p.frames(1);
    AdEmpty& ad = *AdEmpty::Instance;
    // The rest depends on ads being off, so the test stops here if they are on.
    ASSERT_FALSE(ad.AdTag);
    int rewards = 0;
    p.clear();
    {
        tp::WorldScope scope(p.world());
        ad.ShowRewardPanel("观看视频解锁", [&] { ++rewards; });
    }
    // No frame runs between the request and this check, so the reward has to be called inside
    // ShowRewardPanel itself.
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(p.timeScale(), 1);
    EXPECT_TRUE(p.hostCalls().empty()) << "nothing is asked of the host";
    EXPECT_TRUE(p.logged("ADShowReward:Reward"));
    // The request had a text, which opens the dialog when ads are on. Without ads it must stay
    // hidden.
    EXPECT_FALSE(p.world().findByPath("AdEmpty/CustomCanvas/Panel/RewardDialog")->activeSelf());
}

TEST(AdFacadeDialogs, RewardDialogAsksFirstAndItsButtonsDecide) {
    PublishingRun p("dialogs", [](AdEmpty& ad) { ad.AdTag = true; });
    ASSERT_TRUE(p.run("android-host script"));
    ASSERT_TRUE(p.run("load First"));
    p.frames(1);
    AdEmpty& ad = *AdEmpty::Instance;
    int rewards = 0;
    tp::GameObject* dialog = p.world().findByPath("AdEmpty/CustomCanvas/Panel/RewardDialog");
    ASSERT_TRUE(dialog);
    {
        tp::WorldScope scope(p.world());
        // With ads on, a text that is not empty opens the dialog first. The host is not called
        // before the player answers.
        ad.ShowRewardPanel("观看视频解锁", [&] { ++rewards; });
    }
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_EQ(p.timeScale(), 1) << "asking does not pause";
    EXPECT_TRUE(p.hostCalls().empty());
    ASSERT_TRUE(p.run("click AdEmpty/CustomCanvas/Panel/RewardDialog/Button_No"));
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_TRUE(p.hostCalls().empty());

    // The reward stayed pending: the next "yes" plays the video and grants it.
    {
        tp::WorldScope scope(p.world());
        ad.ShowRewardPanel("观看视频解锁", [&] { ++rewards; });
    }
    ASSERT_TRUE(p.run("click AdEmpty/CustomCanvas/Panel/RewardDialog/Button_Yes"));
    EXPECT_FALSE(dialog->activeSelf());
    // The pause begins with the "yes", together with the request for the video.
    EXPECT_EQ(p.timeScale(), 0);
    EXPECT_EQ(p.hostCalls(), Calls{"ADShowReward(Reward)"});
    ASSERT_TRUE(p.run("android-send AdEmpty ReceiveRewardFromAndroid Reward"));
    // Two requests were made with the same callback but only one reward is granted: the later
    // request does not add to the one left pending by "no".
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(p.timeScale(), 1);
}

TEST(AdFacadeDialogs, LoopDialogWaitsForALaterSceneThenOffersAVideoOrAnInterstitial) {
    PublishingRun p("loop", [](AdEmpty& ad) { ad.AdTag = true; });
    ASSERT_TRUE(p.run("android-host script"));
    ASSERT_TRUE(p.run("load First"));
    ASSERT_TRUE(p.run("load Language"));  // the build's first scene (a first run waits there)
    p.frames(1);
    p.clear();
    // The same call is made in two scenes: here it must do nothing, and after Second has loaded it
    // must open the dialog.
    ASSERT_TRUE(p.run("call AdEmpty AdEmpty ShowLoopDialog"));
    EXPECT_TRUE(p.hostCalls().empty()) << "nothing in the build's first scene";
    // The pointer stays usable after the next scene load because the dialog belongs to the facade
    // object, which is kept.
    tp::GameObject* dialog = p.world().findByPath("AdEmpty/CustomCanvas/Panel/LoopDialog");
    EXPECT_FALSE(dialog->activeSelf());

    ASSERT_TRUE(p.run("load Second"));
    ASSERT_TRUE(AdEmpty::Instance) << "the facade survives scene changes";
    ASSERT_TRUE(p.run("call AdEmpty AdEmpty ShowLoopDialog"));
    // Opening the dialog also requests a native ad, before either button is pressed.
    EXPECT_EQ(p.hostCalls(), Calls{"ADShowNative"});
    EXPECT_TRUE(dialog->activeSelf());
    p.clear();
    ASSERT_TRUE(p.run("click AdEmpty/CustomCanvas/Panel/LoopDialog/Button_No"));
    EXPECT_FALSE(dialog->activeSelf());
    // "No" leads to an interstitial, "yes" further down to the rewarded video.
    EXPECT_EQ(p.hostCalls(), Calls{"ADShowChaPing"});

    ASSERT_TRUE(p.run("call AdEmpty AdEmpty ShowLoopDialog"));
    // Cleared after the dialog opens, so its native ad does not appear among the calls of the
    // "yes" button.
    p.clear();
    ASSERT_TRUE(p.run("click AdEmpty/CustomCanvas/Panel/LoopDialog/Button_Yes"));
    EXPECT_EQ(p.timeScale(), 0);
    EXPECT_EQ(p.hostCalls(), Calls{"ADShowReward(Reward)"});
    ASSERT_TRUE(p.run("android-send AdEmpty ReceiveRewardFromAndroid Reward_fail"));
    EXPECT_EQ(p.timeScale(), 1);
}

TEST(AdFacadeLife, ASecondFacadeRemovesItselfAndTheFirstKeepsItsPlatform) {
    PublishingRun p("second");
    ASSERT_TRUE(p.run("android-host script"));
    ASSERT_TRUE(p.run("android-field platformName ORLU"));
    ASSERT_TRUE(p.run("load First"));
    AdEmpty* first = AdEmpty::Instance;
    ASSERT_TRUE(first);
    // The field changes between the two loads. If the second facade took over or wrote the shared
    // platform, it would read TANVEY below.
    ASSERT_TRUE(p.run("android-field platformName TANVEY"));
    p.clear();
    ASSERT_TRUE(p.run("load First"));  // the first scene again: a second facade object
    // A frame passes before the objects are counted, so the surplus facade need not vanish during
    // the load itself.
    p.frames(1);
    EXPECT_EQ(AdEmpty::Instance, first);
    EXPECT_EQ(AdEmpty::CurrentPlatform(), AdEmpty::ORLU);
    EXPECT_TRUE(p.logged("销毁自身"));
    // An unchanged Instance does not prove that the second object is gone, so the root objects
    // with the facade's name are counted as well.
    int facades = 0;
    for (auto& root : p.world().roots())
        if (root->name() == AdEmpty::kObjectName) ++facades;
    EXPECT_EQ(facades, 1);
}

TEST(AdFacadeLife, ErasesThePreferencesWhenAskedAndSwitchesTheLogOffBeforeTheFirstFrame) {
    PublishingRun p("log", [](AdEmpty& ad) { ad.deletePlayerPrefs = true; });
    // Written before the load, because the facade erases the preferences while the scene starts.
    tp::Prefs::setInt("HasBeenShowChestPanel", 1);
    std::vector<std::string> heard;
    // A listener of the test's own, beside the record kept by the run: the two differ once the log
    // is switched off.
    int ordinary = tp::Log::addListener([&](tp::LogLevel, std::string_view t) { heard.emplace_back(t); });
    ASSERT_TRUE(p.run("load First"));
    EXPECT_FALSE(tp::Prefs::hasKey("HasBeenShowChestPanel"));
    EXPECT_TRUE(std::find(heard.begin(), heard.end(), "awake()...") != heard.end());
    EXPECT_TRUE(std::find(heard.begin(), heard.end(), "赋值自身instance") != heard.end());
    p.frames(1);
    heard.clear();
    p.clear();
    // This request is known to log a refusal on the default platform, so silence in the listener
    // means that the log is off.
    ASSERT_TRUE(p.run("call AdEmpty AdEmpty ADShowNative false"));
    // The lambda refers to a local vector, so it is removed before the test ends.
    tp::Log::removeListener(ordinary);
    EXPECT_TRUE(heard.empty()) << "the log is off after the first frame";
    EXPECT_FALSE(tp::Log::enabled());
    bool streamed = false;
    for (auto& e : p.events)
        if (e["event"] == "log" && e["text"] == "非奥鲁平台，原生已禁用") streamed = true;
    EXPECT_TRUE(streamed) << "the event stream keeps its record";
}

TEST(AdFacadeLife, LogComesBackWhenTheRunEnds) {
    {
        // The inner scope ends the run before the last check; its destructor is what brings the
        // log back.
        PublishingRun p("logback");
        ASSERT_TRUE(p.run("load First"));
        p.frames(1);
        EXPECT_FALSE(tp::Log::enabled());
    }
    EXPECT_TRUE(tp::Log::enabled());
}

TEST(AdFacadeDialogs, LoadingPanelHidesAfterFourRealSecondsEvenWhilePaused) {
    PublishingRun p("loading");
    ASSERT_TRUE(p.run("load First"));
    tp::GameObject* panel = p.world().createObject("LoadingPanel");
    panel->setActive(false);
    // At time scale 0 a timer on game time would never advance, so the panel can only hide if real
    // time is counted.
    ASSERT_TRUE(p.run("timescale 0"));
    {
        tp::WorldScope scope(p.world());
        AdEmpty::Instance->Loading(panel);
    }
    EXPECT_TRUE(panel->activeSelf());
    // The two waits bracket the limit: 3.9 s is still short of four seconds, and 3.9 + 0.2 = 4.1 s
    // is past it.
    ASSERT_TRUE(p.run("seconds 3.9"));
    EXPECT_TRUE(panel->activeSelf());
    ASSERT_TRUE(p.run("seconds 0.2"));
    EXPECT_FALSE(panel->activeSelf());
}
