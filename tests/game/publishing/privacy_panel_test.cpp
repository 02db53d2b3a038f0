// The privacy information panel through its widgets, and the small hooks
// that follow the store platform: the loading image's colour, the
// TANVEY-only object and the game-over interstitial.
#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "game/publishing/ExtraInfoModule.h"
#include "game/publishing/GameOver.h"
#include "game/publishing/HideLoadingImage.h"
#include "game/publishing/plat.h"
#include "publishing_fixture.h"

using namespace tetrapod;
using tetrapod::testing::PublishingRun;
using Calls = std::vector<std::string>;

namespace {

// Clicks and visibility checks both build on these two paths. The fixture's shown() also answers
// false for a path that finds nothing, so the checks that expect each panel to be shown are what
// prove the paths right.
const std::string kMenu = "ExtraInfoModule/Canvas/ExtraInfoPanel";
const std::string kReader = "ExtraInfoModule/Canvas/ShowInfoPanel";

}  // namespace

TEST(PrivacyPanel, EachListOpensInTheReaderAndClosingReturnsToTheMenuEmptiedAtTheTop) {
    PublishingRun p("privacy");
    ASSERT_TRUE(p.run("load First"));
    ASSERT_TRUE(p.run("load Second"));  // the panel lives on across scenes
    p.frames(1);
    ExtraInfoModule* module = ExtraInfoModule::Instance();
    ASSERT_TRUE(module);
    // Taken once, after both scene loads, and used to the end of the test, so the module must keep
    // the same text and scrollbar throughout.
    tp::Text& reader = *module->txtContent;
    tp::Scrollbar& bar = *module->sbContentScrollbar;
    EXPECT_FALSE(p.shown(kMenu));
    ASSERT_TRUE(p.run("call ExtraInfoModule ExtraInfoModule ShowExtraInfoPanel"));
    EXPECT_TRUE(p.shown(kMenu));

    const struct {
        const char* button;
        const char* opening;  // the list's first line
    } lists[] = {{"btnPermissionList", "权限清单"},
                 {"btnPersonalInfo", "个人信息收集清单"},
                 {"btnInfoList", "第三方共享个人信息清单"}};
    for (auto& l : lists) {
        SCOPED_TRACE(l.button);
        ASSERT_TRUE(p.run("click " + kMenu + "/Box/" + l.button));
        EXPECT_FALSE(p.shown(kMenu));
        EXPECT_TRUE(p.shown(kReader));
        // rfind with position 0 can match only at the very start, so a result of 0 means the text
        // begins with this line. The failure message is cut to 60 bytes because the lists are
        // long.
        EXPECT_EQ(reader.text().rfind(l.opening, 0), 0u) << reader.text().substr(0, 60);
        p.frames(2);
        EXPECT_LT(bar.size(), 1) << "a list is longer than the window";
        // Moving off the top gives the check for value 1 after closing something to prove; a bar
        // that was never moved would pass without any reset.
        bar.setValue(0.5f);  // read on a little
        p.frames(1);
        ASSERT_TRUE(p.run("click " + kReader + "/Box/btnBack"));
        EXPECT_TRUE(p.shown(kMenu));
        EXPECT_FALSE(p.shown(kReader));
        // No frame is requested between the click on the back button and these checks, so text and
        // bar have to be reset by the closing itself.
        EXPECT_EQ(reader.text(), "");
        EXPECT_EQ(bar.value(), 1);
        EXPECT_EQ(bar.size(), 1);
    }

    // A name that is no list: the error, the panels switch, the text stays.
    module->SetContentString("kept");
    // Drops the lines logged while the three lists were opened, so the error found below comes
    // from this call. logged() compares whole lines, not parts of them.
    p.clear();
    ASSERT_TRUE(p.run("call ExtraInfoModule ExtraInfoModule OpenShowInfoPanel btnOther"));
    EXPECT_TRUE(p.logged("未找到文本"));
    EXPECT_TRUE(p.shown(kReader));
    EXPECT_EQ(reader.text(), "kept");

    // Leaving takes two steps: back from the reader to the menu, then the menu's own close button.
    ASSERT_TRUE(p.run("click " + kReader + "/Box/btnBack"));
    ASSERT_TRUE(p.run("click " + kMenu + "/Box/btnClose"));
    EXPECT_FALSE(p.shown(kMenu));
}

TEST(PrivacyPanel, TheMainMenusPrivacyButtonOpensItAndTheSecondCopyRemovesItself) {
    PublishingRun p("privacy-menu");
    ASSERT_TRUE(p.run("load First"));
    ExtraInfoModule* first = ExtraInfoModule::Instance();
    // Runs the scene's builder again, which creates a second panel while the first is still alive.
    ASSERT_TRUE(p.run("load First"));  // a copy, removed at once
    p.frames(1);
    // Comparing pointers shows that the older module stays; a check for any instance would also
    // pass if the copy had replaced it.
    EXPECT_EQ(ExtraInfoModule::Instance(), first);
    ASSERT_TRUE(p.run("load Main"));
    p.frames(1);
    ASSERT_TRUE(p.run("click MainMenu/Overlay/Privacy"));
    EXPECT_TRUE(p.shown(kMenu));
}

TEST(PlatformHooks, TheLoadingImageAndTheTanveyObjectFollowTheStore) {
    struct Case {
        const char* hostText;  // nullptr: no host has reported
        tp::UiColor loadingColor;
        bool tanveyObjectShown;
    } cases[] = {
        {nullptr, {1, 1, 1, 1}, false},
        {"KESTA", {1, 1, 1, 1}, false},
        {"ORLU", {0, 0, 0, 1}, false},
        {"TANVEY", {1, 1, 1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostText ? c.hostText : "no host");
        // The name ends up in the data folder's name, so each case starts from its own empty
        // folder and a new runtime.
        PublishingRun p(std::string("hooks-") + (c.hostText ? c.hostText : "none"));
        if (c.hostText) {
            // The host and its platform name are set before the scene loads, so they are already
            // in place when the two hooks get their first frame.
            ASSERT_TRUE(p.run("android-host script"));
            ASSERT_TRUE(p.run(std::string("android-field platformName ") + c.hostText));
        }
        ASSERT_TRUE(p.run("load First"));
        tp::GameObject* loading = p.world().createObject("Loading");
        auto* image = loading->addComponent<tp::Image>();
        // Half grey is neither of the expected colours, so white or black can only come from the
        // hook, even in the case without a host.
        image->color = tp::UiColor(0.5f, 0.5f, 0.5f, 0.5f);
        loading->addComponent<HideLoadingImage>();
        tp::GameObject* extra = p.world().createObject("TanveyOnly");
        extra->addComponent<plat>();
        // Both components are already added here, so the message checked below must be logged
        // during the frame that follows.
        p.clear();
        p.frames(1);
        // Red alone tells white (1) from black (0), and alpha is 1 in every case.
        EXPECT_EQ(image->color.r, c.loadingColor.r);
        EXPECT_EQ(image->color.a, 1);
        EXPECT_EQ(extra->activeSelf(), c.tanveyObjectShown);
        // The message goes with hiding the object: it is expected in the three cases where the
        // object ends up inactive and must be missing for TANVEY.
        EXPECT_EQ(p.logged("成功设置"), !c.tanveyObjectShown);
    }
}

TEST(PlatformHooks, GameOverAsksForAnInterstitialEachTimeItShows) {
    PublishingRun p("gameover");
    ASSERT_TRUE(p.run("android-host script"));
    ASSERT_TRUE(p.run("android-field platformName TANVEY"));
    ASSERT_TRUE(p.run("load First"));
    tp::GameObject* panel = p.world().createObject("GameOverPanel");
    // Switched off before the component is added, so the first time it shows is the first pass of
    // the loop.
    panel->setActive(false);
    panel->addComponent<GameOver>();
    p.frames(1);
    p.clear();
    // Two rounds, because a request made only on the first showing would pass with one.
    for (int i = 0; i < 2; ++i) {
        panel->show();
        panel->hide();
    }
    // The whole list is compared, so any further host call fails too. hostCalls() adds brackets
    // only when there is an argument, so the plain names also show that none was passed.
    EXPECT_EQ(p.hostCalls(), (Calls{"ADShowNative", "ADShowNative"})) << "on TANVEY the interstitial turns native";
    EXPECT_TRUE(p.logged("游戏结束"));
}
