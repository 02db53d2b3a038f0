// The publishing module in the real main menu: the locked level buttons
// carry unlock overlays, opening the level panel offers the chest, and the
// opened chest unlocks the first still-locked level.
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "publishing_fixture.h"

using namespace tetrapod;
using tetrapod::testing::PublishingRun;

namespace {

// Plays the Main scene by clicks: opening the level panel brings up the chest after a delay, and
// the chest's reward stores an unlocked level, which takes the overlay off that level's button.
// Preferences and host fields are set before the scene loads. A level's index is both the name of
// its button and the key of its unlock preference.
const std::string kLevels = "MainMenu/Panels/Levels/Grid/";
const std::string kChest = "AdModuleManager/CanvasH/ChestPanel_H";

}  // namespace

TEST(MainMenuChest, TheLevelPanelOffersTheChestWhichUnlocksTheFirstLockedLevel) {
    PublishingRun p("menu-chest");
    tp::Prefs::setInt("currentLevel", 1);  // levels 0 and 1 are unlocked
    ASSERT_TRUE(p.run("load Main"));
    p.frames(2);
    EXPECT_FALSE(p.shown(kLevels + "0/ADButton"));
    EXPECT_FALSE(p.shown(kLevels + "1/ADButton"));
    // The level panel is still closed, so the overlay's own flag is read instead of its visibility
    // on screen.
    ASSERT_TRUE(p.world().findByPath(kLevels + "2/ADButton")->activeSelf());

    ASSERT_TRUE(p.run("click MainMenu/Panels/Main/Levels"));
    // 20 steps are 0.4 s and ten more make 0.6 s, around the delay of 0.5 s.
    ASSERT_TRUE(p.run("steps 20"));
    EXPECT_FALSE(p.shown(kChest));
    ASSERT_TRUE(p.run("steps 10"));
    ASSERT_TRUE(p.shown(kChest)) << "0.5 s after the level panel opened";

    p.tapChest(40);
    ASSERT_TRUE(p.run("steps 60"));
    EXPECT_EQ(p.world().findByPath(kChest + "/Box/TipRewardPanel/RewardText")->getComponent<tp::Text>()->text(),
              "恭喜你解锁新关卡");
    // With levels 0 and 1 open, 2 is the first locked one. Only its overlay goes; level 3 stays
    // locked.
    EXPECT_EQ(tp::Prefs::getInt("2"), 1);
    EXPECT_FALSE(p.world().findByPath(kLevels + "2/ADButton")->activeSelf());
    EXPECT_TRUE(p.world().findByPath(kLevels + "3/ADButton")->activeSelf());
    ASSERT_TRUE(p.run("click " + kChest + "/Box/TipRewardPanel/OK"));

    // Within the cooldown the level panel opens without the chest.
    ASSERT_TRUE(p.run("click MainMenu/Panels/Levels/Back"));
    ASSERT_TRUE(p.run("click MainMenu/Panels/Main/Levels"));
    // One second, twice the delay, so a chest that was going to appear would be up by now.
    ASSERT_TRUE(p.run("steps 50"));
    EXPECT_FALSE(p.shown(kChest));
    EXPECT_FALSE(p.run("click " + kLevels + "3")) << "a locked level cannot be started past its overlay";

    // Without ads a tap on a lock unlocks its level at once.
    ASSERT_TRUE(p.run("click " + kLevels + "5/ADButton"));
    p.frames(1);
    // The tapped level is unlocked out of turn, while level 3 before it is still locked.
    EXPECT_EQ(tp::Prefs::getInt("5"), 1);
    EXPECT_FALSE(p.world().findByPath(kLevels + "5/ADButton")->activeSelf());
}

TEST(MainMenuChest, NoChestWhileTheHostHasAdsOff) {
    PublishingRun p("menu-noads");
    ASSERT_TRUE(p.run("android-host script"));
    ASSERT_TRUE(p.run("android-field EnableAD false"));
    ASSERT_TRUE(p.run("load Main"));
    p.frames(2);
    // Drops the calls made while the scene loaded, so only those caused by opening the level panel
    // are compared.
    p.clear();
    ASSERT_TRUE(p.run("click MainMenu/Panels/Main/Levels"));
    ASSERT_TRUE(p.run("steps 50"));
    EXPECT_FALSE(p.shown(kChest));
    EXPECT_EQ(p.hostCalls(), std::vector<std::string>{"ADShowNative"}) << "the panel switch's native ad";
}

TEST(MainMenuStore, TheMoreGamesButtonShowsOnTanveyOnly) {
    for (const char* store : {"KESTA", "ORLU", "TANVEY"}) {
        SCOPED_TRACE(store);
        PublishingRun p(std::string("menu-store-") + store);
        ASSERT_TRUE(p.run("android-host script"));
        ASSERT_TRUE(p.run(std::string("android-field platformName ") + store));
        ASSERT_TRUE(p.run("load Main"));
        p.frames(1);
        const bool tanvey = std::string(store) == "TANVEY";
        EXPECT_EQ(p.shown("MainMenu/Overlay/MoreGames"), tanvey);
        // The other stores hide the button, so only TANVEY goes on to click it.
        if (!tanvey) continue;
        p.clear();
        ASSERT_TRUE(p.run("click MainMenu/Overlay/MoreGames"));
        EXPECT_EQ(p.hostCalls(), std::vector<std::string>{"MoreExciting"});
    }
}
