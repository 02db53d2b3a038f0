// Reward-ad unlock overlays on a small panel of locked buttons: a tap offers
// the video, the reward stores the key and the overlay hides for good; the
// chest's reward unlocks one overlay per opened chest.
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "publishing_fixture.h"

using namespace tetrapod;
using tetrapod::testing::AdModuleManager;
using tetrapod::testing::PublishingRun;

TEST(UnlockButton, WithoutAdsATapUnlocksAtOnceAndTheMarkOutlivesTheRun) {
    {
        // The inner block ends this run before the next one opens the same data folder.
        PublishingRun p("unlock-now");
        p.loadChest();
        ASSERT_EQ(p.lock("B")->getComponent<ADButton>()->key, "B") << "keyed by the locked button's name";
        // The overlay is stretched over its button, so a click aimed at the button is refused. The
        // same click succeeds below once the overlay is hidden.
        EXPECT_FALSE(p.run("click Locks/B")) << "nothing reaches past the overlay";
        ASSERT_TRUE(p.run("click Locks/B/Lock"));
        EXPECT_TRUE(p.logged("解锁"));
        // The key is stored by the tap itself, while the overlay is checked only after a frame.
        EXPECT_EQ(tp::Prefs::getInt("B"), 1);
        p.frames(1);
        EXPECT_FALSE(p.lock("B")->activeSelf());
        EXPECT_TRUE(p.run("click Locks/B")) << "unlocked, the button takes presses";
        EXPECT_TRUE(p.lock("A")->activeSelf());
        EXPECT_EQ(p.timeScale(), 1);
    }
    // Passing true keeps the folder of the run above; the default would start from an empty one.
    PublishingRun again("unlock-now", {}, true);
    again.loadChest();
    EXPECT_FALSE(again.lock("B")->activeSelf()) << "still unlocked after a restart";
    EXPECT_TRUE(again.lock("C")->activeSelf());
}

TEST(UnlockButton, WithAdsTheOfferAsksFirstAndOnlyAWatchedVideoUnlocks) {
    PublishingRun p("unlock-ads", [](AdEmpty& ad) { ad.AdTag = true; });
    ASSERT_TRUE(p.run("android-host script"));
    p.loadChest();
    ASSERT_TRUE(p.run("click Locks/A/Lock"));
    tp::GameObject* dialog = p.world().findByPath("AdEmpty/CustomCanvas/Panel/RewardDialog");
    ASSERT_TRUE(dialog->activeSelf());
    EXPECT_EQ(dialog->find("Text_Dialog")->getComponent<tp::Text>()->text(), "观看视频解锁");
    ASSERT_TRUE(p.run("click AdEmpty/CustomCanvas/Panel/RewardDialog/Button_Yes"));
    // A failed video must leave the overlay shown and the key at 0, and the next tap on the same
    // overlay must be able to make the offer again.
    ASSERT_TRUE(p.run("android-send AdEmpty ReceiveRewardFromAndroid Reward_fail"));
    p.frames(1);
    EXPECT_TRUE(p.lock("A")->activeSelf());
    EXPECT_EQ(tp::Prefs::getInt("A"), 0);
    ASSERT_TRUE(p.run("click Locks/A/Lock"));
    ASSERT_TRUE(p.run("click AdEmpty/CustomCanvas/Panel/RewardDialog/Button_Yes"));
    ASSERT_TRUE(p.run("android-send AdEmpty ReceiveRewardFromAndroid Reward"));
    p.frames(1);
    EXPECT_FALSE(p.lock("A")->activeSelf());
    EXPECT_EQ(tp::Prefs::getInt("A"), 1);
}

TEST(UnlockButton, AGuidKeyIsLockedAgainOnTheNextRun) {
    std::string first;
    {
        PublishingRun p("guid");
        // Has to be set before loadChest(), because building the scene copies it into each
        // overlay.
        p.lockKeys = AdKeyType::Guid;
        p.loadChest();
        first = p.lock("A")->getComponent<ADButton>()->key;
        ASSERT_TRUE(p.run("click Locks/A/Lock"));
        p.frames(1);
        EXPECT_FALSE(p.lock("A")->activeSelf());
        EXPECT_NE(p.lock("B")->getComponent<ADButton>()->key, first);
    }
    // The data folder is kept, so the mark from the first run is still stored. The overlay is back
    // because its key is new, not because the store was emptied.
    PublishingRun again("guid", {}, true);
    again.lockKeys = AdKeyType::Guid;
    again.loadChest();
    again.frames(1);
    EXPECT_NE(again.lock("A")->getComponent<ADButton>()->key, first);
    EXPECT_TRUE(again.lock("A")->activeSelf());
}

TEST(UnlockButton, AnOpenedChestUnlocksTheFirstShownOverlayOnlyOrNothingWhenAllAreGone) {
    PublishingRun p("chest-unlock");
    // With this source the fixture writes the keys itself, as "lock-A", "lock-B" and "lock-C".
    p.lockKeys = AdKeyType::Input;
    p.loadChest();
    auto locks = [&p] {
        return std::vector<ADButton*>{p.lock("A")->getComponent<ADButton>(), p.lock("B")->getComponent<ADButton>(),
                                      p.lock("C")->getComponent<ADButton>()};
    };
    auto openChest = [&p] {
        {
            // The manager is called directly here instead of through the console, so this run's
            // world is made current for the call.
            tp::WorldScope scope(p.world());
            p.manager().ShowChestPanel();
        }
        p.tapChest(40);
        p.run("steps 60");
        // A failed ASSERT leaves only this lambda, not the test, so the checks after openChest()
        // would still run.
        ASSERT_TRUE(p.panel().chestIsOpen);
        EXPECT_TRUE(p.shown(p.chestPath() + "/Box/TipRewardPanel"));
        p.run("click " + p.chestPath() + "/Box/TipRewardPanel/OK");
    };
    ASSERT_TRUE(p.run("click Locks/A/Lock"));  // already unlocked by hand
    p.frames(1);
    {
        tp::WorldScope scope(p.world());
        // Registered once with all three overlays and used by both openings. A is already hidden,
        // so the first opening has to pass over it and take B.
        p.manager().AddChestPanelReward(locks(), "恭喜你解锁新关卡");
    }
    openChest();
    EXPECT_EQ(tp::Prefs::getInt("lock-B"), 1);
    EXPECT_FALSE(p.lock("B")->activeSelf());
    EXPECT_TRUE(p.lock("C")->activeSelf()) << "one per opened chest";
    EXPECT_EQ(tp::Prefs::getInt("lock-C"), 0);

    // Hidden by hand without storing its key, so a value still at 0 afterwards shows that the
    // second opening passed over the hidden overlay.
    p.lock("C")->hide();
    openChest();  // the same reward again, with nothing left to unlock
    EXPECT_EQ(tp::Prefs::getInt("lock-C"), 0);
}
