// The chest panel through its real widgets and the manager's rules: taps fill
// the bar, a quarter asks for the rewarded video, the video's end opens the
// chest whatever the host said, and the manager's once-only, cooldown and
// EnableAD rules decide whether it shows at all.
#include <gtest/gtest.h>

#include "engine/ui/animation_player.h"
#include "engine/ui/text.h"
#include "publishing_fixture.h"

using namespace tetrapod;
using tetrapod::testing::AdModuleManager;
using tetrapod::testing::ChestPanel;
using tetrapod::testing::PublishingRun;
using Calls = std::vector<std::string>;

namespace {

// Shows the chest through AdModuleManager, taps it and advances the run in fixed steps of 0.02 s
// to see when it asks for a video and when it opens. Taps raise a target and the bar follows it
// over the next steps, so a test taps first and steps afterwards. With ads on, the host's answer
// travels through the AdEmpty facade and opens the chest; without ads, a full bar does. The
// manager's flags go in through loadChest, before the first request. countLogged adds one for each
// log line equal to the text.
int countLogged(const PublishingRun& p, const std::string& text) {
    int n = 0;
    for (auto& l : p.logLines) n += l == text;
    return n;
}

}  // namespace

TEST(ChestTaps, WithoutAdsFortyTapsOpenItAndTheTipShowsTheReward) {
    PublishingRun p("taps");
    int rewards = 0;
    p.loadChest([](AdModuleManager& m) { m.debugAdTag = false; });
    AdModuleManager& m = p.manager();
    {
        tp::WorldScope scope(p.world());
        // The reward and its text are handed over before the chest is shown; the text turns up
        // later in the tip panel.
        m.AddChestPanelReward([&] { ++rewards; }, "恭喜你解锁新关卡");
        m.ShowChestPanel();
    }
    ChestPanel& chest = p.panel();
    ASSERT_TRUE(p.shown(p.chestPath()));
    EXPECT_FLOAT_EQ(chest.fillAmount(), 0);

    // A tap adds 0.025 to the target: 39 x 0.025 = 0.975.
    p.tapChest(39);
    // 100 steps are 2 s, time enough for the bar to follow the target and for the target to sink a
    // little.
    ASSERT_TRUE(p.run("steps 100"));
    EXPECT_FALSE(chest.chestIsOpen) << "39 taps reach 0.975, short of 0.99";
    EXPECT_TRUE(p.hostCalls().empty()) << "no video without ads";
    EXPECT_GT(chest.fillAmount(), 0.9f);
    EXPECT_LT(chest.fillAmountTarget, 0.975f) << "the target sinks without taps";

    // Start again from an empty bar: hiding and showing resets it.
    {
        tp::WorldScope scope(p.world());
        chest.ClosePanel();
        m.ShowChestPanel();
    }
    EXPECT_FLOAT_EQ(chest.fillAmount(), 0);
    EXPECT_FLOAT_EQ(chest.fillAmountTarget, 0);
    p.tapChest(40);
    // 40 x 0.025 = 1. The sum of floats may be slightly off, hence the tolerance. The bar only
    // approaches its target, so the opening limit of 0.99 lets it arrive.
    EXPECT_NEAR(chest.fillAmountTarget, 1, 1e-5);
    // 60 steps are 1.2 s, which covers the filling, the opening and the 0.5 s before the tip.
    ASSERT_TRUE(p.run("steps 60"));
    EXPECT_TRUE(chest.chestIsOpen);
    // The reward was registered once, before the first showing. Closing the panel unopened did not
    // use it up.
    EXPECT_EQ(rewards, 1);
    EXPECT_FLOAT_EQ(chest.gameObject().getComponentInChildren<tp::AnimationPlayer>()->speed, 2.5f);

    EXPECT_TRUE(p.shown(p.chestPath() + "/Box/TipRewardPanel")) << "the tip follows 0.5 s later";
    tp::Text* text = p.world().findByPath(p.chestPath() + "/Box/TipRewardPanel/RewardText")->getComponent<tp::Text>();
    EXPECT_EQ(text->text(), "恭喜你解锁新关卡");
    ASSERT_TRUE(p.run("click " + p.chestPath() + "/Box/TipRewardPanel/OK"));
    EXPECT_FALSE(p.shown(p.chestPath()));
    EXPECT_EQ(rewards, 1);
}

TEST(ChestVideo, AQuarterOfTheBarAsksOnceAndTheVideosEndOpensTheChestEvenWhenItFailed) {
    PublishingRun p("video", [](AdEmpty& ad) { ad.AdTag = true; });
    ASSERT_TRUE(p.run("android-host script"));
    ASSERT_TRUE(p.run("android-field EnableAD true"));
    int rewards = 0;
    p.loadChest();
    {
        tp::WorldScope scope(p.world());
        p.manager().AddChestPanelReward([&] { ++rewards; }, "");
        p.manager().ShowChestPanel();
    }
    ChestPanel& chest = p.panel();
    EXPECT_TRUE(chest.adTag) << "from the facade, as on a phone";
    p.clear();
    // 9 x 0.025 = 0.225, below the quarter at which the video is requested.
    p.tapChest(9);
    ASSERT_TRUE(p.run("steps 30"));
    EXPECT_TRUE(p.hostCalls().empty()) << "nine taps stay under a quarter";

    // The bar only nears its target, so a target of exactly a quarter may
    // never get there: one tap more does.
    p.tapChest(2);
    // Eleven taps make at most 0.275, less what the target has sunk, which still lets the bar pass
    // 0.25.
    ASSERT_TRUE(p.run("steps 30"));
    EXPECT_EQ(p.hostCalls(), Calls{"ADShowReward(宝箱激励)"}) << "asked once, when the bar itself reached 0.25";
    EXPECT_EQ(p.timeScale(), 1) << "the chest's video does not pause";
    EXPECT_TRUE(chest.rewardVideoPlayed);
    // Another 4 s without an answer. The chest must neither open by itself nor ask again.
    ASSERT_TRUE(p.run("steps 200"));
    EXPECT_FALSE(chest.chestIsOpen) << "waits for the host";

    // A failed answer earns no reward from the facade, but its end callback still runs, and that
    // is what opens the chest.
    ASSERT_TRUE(p.run("android-send AdEmpty ReceiveRewardFromAndroid fail"));
    ASSERT_TRUE(p.run("steps 60"));
    EXPECT_TRUE(chest.chestIsOpen);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(AdEmpty::Instance->rewardVideoEndCallbackCount(), 1u) << "registered once";
    // The calls have not been cleared since before the taps, so this covers the whole run: one
    // request in total.
    EXPECT_EQ(p.hostCalls(), Calls{"ADShowReward(宝箱激励)"});
}

TEST(ChestVideo, WhileTheHostHasAdsOffNothingIsAskedUntilItSwitchesThemOn) {
    PublishingRun p("enablead", [](AdEmpty& ad) { ad.AdTag = true; });
    ASSERT_TRUE(p.run("android-host script"));
    ASSERT_TRUE(p.run("android-field EnableAD false"));
    p.loadChest();
    EXPECT_FALSE(p.manager().EnableAD);
    EXPECT_TRUE(p.logged("获取 EnableAD:False"));
    EXPECT_TRUE(p.logged("EnableAD : False"));
    {
        tp::WorldScope scope(p.world());
        p.manager().ShowChestPanel();
    }
    p.clear();
    // 12 x 0.025 = 0.3, past the quarter, so only the EnableAD rule holds the request back.
    p.tapChest(12);
    ASSERT_TRUE(p.run("steps 20"));
    EXPECT_TRUE(p.hostCalls().empty());
    // A refused request is not marked as done but repeated on later steps. Without that, switching
    // ads on afterwards would have no effect.
    EXPECT_GT(countLogged(p, "未启用广告 EnableAD:False"), 1) << "asked again on every step";

    ASSERT_TRUE(p.run("android-send AdModuleManager SetEnableAD TRUE"));
    // One step is enough: the bar is already past the quarter, and the next attempt goes through.
    // The host's "TRUE" is accepted in capitals.
    ASSERT_TRUE(p.run("steps 1"));
    EXPECT_EQ(p.hostCalls(), Calls{"ADShowReward(宝箱激励)"});
}

TEST(ChestRules, TheManagersFlagsDecideWhetherARequestShowsTheChest) {
    struct Case {
        const char* name;
        std::function<void(AdModuleManager&)> config;
        const char* hostEnableAD;  // nullptr: the desktop host
        bool shown;
    } cases[] = {
        {"plain", [](AdModuleManager&) {}, nullptr, true},
        {"ads-off", [](AdModuleManager& m) { m.activeByEnableAD = true; }, "false", false},
        {"ads-on", [](AdModuleManager& m) { m.activeByEnableAD = true; }, "true", true},
        {"ads-off-not-asked", [](AdModuleManager&) {}, "false", true},
    };
    // EnableAD counts only when activeByEnableAD is set: with the host's field at "false",
    // "ads-off" hides the chest while "ads-off-not-asked" still shows it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PublishingRun p(std::string("rules-") + c.name);
        if (c.hostEnableAD) {
            ASSERT_TRUE(p.run("android-host script"));
            ASSERT_TRUE(p.run(std::string("android-field EnableAD ") + c.hostEnableAD));
        }
        p.loadChest(c.config);
        ASSERT_TRUE(p.run("call AdModuleManager AdModuleManager ShowChestPanel"));
        EXPECT_EQ(p.shown(p.chestPath()), c.shown);
    }
}

TEST(ChestRules, ShownOnceEverAlsoAfterARestart) {
    auto once = [](AdModuleManager& m) { m.showChestOnlyOnce = true; };
    {
        // The first run has to end before the second begins, as in a real restart.
        PublishingRun p("once");
        p.loadChest(once);
        ASSERT_TRUE(p.run("call AdModuleManager AdModuleManager ShowChestPanel"));
        EXPECT_TRUE(p.shown(p.chestPath()));
        EXPECT_EQ(tp::Prefs::getInt("HasBeenShowChestPanel"), 1);
        // Closed first, so that a visible panel afterwards could only come from the second
        // request.
        p.panel().ClosePanel();
        ASSERT_TRUE(p.run("call AdModuleManager AdModuleManager ShowChestPanel"));
        EXPECT_FALSE(p.shown(p.chestPath()));
    }
    // The same name with true as the last argument keeps the stored preferences, on which the
    // check below depends.
    PublishingRun again("once", {}, true);
    again.loadChest(once);
    ASSERT_TRUE(again.run("call AdModuleManager AdModuleManager ShowChestPanel"));
    EXPECT_FALSE(again.shown(again.chestPath())) << "the mark survives the restart";
}

TEST(ChestRules, TheCooldownRefusesAt299SecondsAndAcceptsAt301) {
    PublishingRun p("cooldown");
    p.loadChest([](AdModuleManager& m) { m.showChestHaveCD = true; });
    ASSERT_TRUE(p.run("call AdModuleManager AdModuleManager ShowChestPanel"));
    ASSERT_TRUE(p.shown(p.chestPath()));
    p.panel().ClosePanel();
    // 14950 x 0.02 s = 299 s since the first showing.
    ASSERT_TRUE(p.run("steps 14950"));  // 299 s
    ASSERT_TRUE(p.run("call AdModuleManager AdModuleManager ShowChestPanel"));
    EXPECT_FALSE(p.shown(p.chestPath()));
    // The refused request must not start the cooldown afresh, or only 2 s of it would have passed
    // by now.
    ASSERT_TRUE(p.run("steps 100"));  // 301 s
    ASSERT_TRUE(p.run("call AdModuleManager AdModuleManager ShowChestPanel"));
    EXPECT_TRUE(p.shown(p.chestPath()));
}

TEST(ChestRules, DelayedAndOnStartRequestsAndThePortraitLayout) {
    PublishingRun p("delays");
    p.loadChest([](AdModuleManager& m) {
        m.showChestOnGameStart = true;
        m.debugScreenOrientation = 1;
    });
    // 145 steps are 2.9 s and ten more make 3.1 s, one check on either side of the 3 s delay.
    ASSERT_TRUE(p.run("steps 145"));
    EXPECT_FALSE(p.shown(p.chestPath(true)));
    ASSERT_TRUE(p.run("steps 10"));
    EXPECT_TRUE(p.shown(p.chestPath(true))) << "3 s after the manager started, in portrait";
    EXPECT_FALSE(p.shown(p.chestPath(false)));

    p.panel(true).ClosePanel();
    // The orientation is looked up for each showing, so a change after the start moves the next
    // chest to the landscape panel.
    p.manager().debugScreenOrientation = 0;
    ASSERT_TRUE(p.run("call AdModuleManager AdModuleManager ShowChestPanelAfter 0.5"));
    // 20 steps are 0.4 s and 30 are 0.6 s, around the requested 0.5 s.
    ASSERT_TRUE(p.run("steps 20"));
    EXPECT_FALSE(p.shown(p.chestPath()));
    ASSERT_TRUE(p.run("steps 10"));
    EXPECT_TRUE(p.shown(p.chestPath()));
}

TEST(ChestRules, TheHostHidesThePanelAfterItsSecondsOrAtOnceForAnythingElse) {
    struct Case {
        const char* para;
        // Seconds divided by 0.02: 1.5 s gives 75 steps and 0.2 s gives 10. Zero means hidden at
        // once.
        int stepsShown;  // fixed steps the panel stays up
        bool error;
    } cases[] = {{"1.5", 75, false}, {" 0.2 ", 10, false}, {"abc", 0, true}, {"nan", 0, true}, {"", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.para + "'");
        PublishingRun p(std::string("hide-") + std::to_string(&c - cases));
        p.loadChest();
        ASSERT_TRUE(p.run("call AdModuleManager AdModuleManager ShowChestPanel"));
        p.clear();
        // The quotes keep the blanks of " 0.2 " and let the empty text arrive as an argument.
        ASSERT_TRUE(p.run(std::string("android-send AdModuleManager HideChestPanel \"") + c.para + "\""));
        bool errorLogged = false;
        for (auto& e : p.events)
            if (e["event"] == "log" && e["level"] == "error") errorLogged = true;
        // Text that is no usable number, "nan" included, logs an error and still hides the panel.
        // Blanks around a number are accepted.
        EXPECT_EQ(errorLogged, c.error);
        if (c.stepsShown > 0) {
            // Stops two steps early and then runs four, so 1.5 s is checked at steps 73 and 77 and
            // a rounding error of one step does no harm.
            ASSERT_TRUE(p.run("steps " + std::to_string(c.stepsShown - 2)));
            EXPECT_TRUE(p.shown(p.chestPath()));
            ASSERT_TRUE(p.run("steps 4"));
        }
        EXPECT_FALSE(p.shown(p.chestPath()));
    }
}
