// The animation player: keyframes in between and at the ends, and banners that
// remove or hide themselves when their clip is done.
#include "ui_fixture.h"

using namespace tp;
using uitest::UiFixture;

namespace {
AnimClip popIn(AnimEnd end) {
    AnimClip c;
    c.name = "pop";
    c.end = end;
    c.scale({{0, {0, 0}}, {0.5f, {1, 1}}}).alpha({{0, 1}, {0.5f, 1}, {1.0f, 0}});
    return c;
}
}  // namespace

TEST_F(UiFixture, BannerPopsInFadesAndRemovesItself) {
    GameObject* c = canvas();
    GameObject* banner = box(c, "Finish", {0, 0, 400, 100});
    banner->addComponent<Image>();
    auto* anim = banner->addComponent<AnimationPlayer>();
    anim->clips.push_back(popIn(AnimEnd::Destroy));
    bool finished = false;
    anim->onFinished.addListener([&] { finished = true; });
    Ref<GameObject> ref = banner;

    frame(15);  // 0.25 s
    EXPECT_NEAR(banner->transform().localScale().x, 0.5f, 0.02f);
    EXPECT_NEAR(banner->getComponent<RectTransform>()->screenRect().w, 400 * 2.0f / 3 * 0.5f, 1);
    frame(30);  // 0.75 s
    EXPECT_FLOAT_EQ(banner->transform().localScale().x, 1);
    EXPECT_NEAR(banner->getComponent<CanvasGroup>()->alpha, 0.5f, 0.02f);
    EXPECT_TRUE(anim->isPlaying());
    frame(16);  // past 1 s
    EXPECT_TRUE(finished);
    EXPECT_FALSE(ref);
}

TEST_F(UiFixture, HidingBannerRunsOnRealTimeWhilePaused) {
    GameObject* c = canvas();
    GameObject* banner = box(c, "Notice", {0, 0, 400, 100});
    auto* anim = banner->addComponent<AnimationPlayer>();
    anim->clips.push_back(popIn(AnimEnd::Hide));
    anim->unscaledTime = true;
    world.time().timeScale = 0;
    frame(62);
    EXPECT_FALSE(banner->activeSelf());
    EXPECT_FALSE(anim->isPlaying());
    // Shown again it plays again from the start.
    anim->play("pop");
    banner->show();
    frame(1);
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_FALSE(anim->play("missing"));
}
