/*
 * Runs the tapping game of one chest. Taps only move a target; fixedUpdate() eases the bar towards
 * it, and the bar's real fill triggers first the video request and then the opening. The end of
 * the video sets the target to full, so it opens the chest by the same path as taps. Each time the
 * panel is enabled the round starts afresh.
 */
#include "game/publishing/ChestPanel.h"

#include <algorithm>

#include "engine/android/android_module.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/animation_player.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/publishing/AdEmpty.h"
#include "game/publishing/AdModuleManager.h"
#include "game/publishing/PublishingObjects.h"

namespace tetrapod::ZRWV::AdModule {

void ChestPanel::onEnable() {
    tp::Ref<ChestPanel> self(this);
    if (tp::Button* b = openChestButton.get()) {
        // onEnable runs at every show, so without this a second show would count each tap twice.
        b->onClick.removeAllListeners();
        b->onClick.addListener([self] {
            if (ChestPanel* p = self.get()) p->OpenChest();
        });
    }
    if (tp::Button* b = okButton.get()) {
        b->onClick.removeAllListeners();
        b->onClick.addListener([self] {
            if (ChestPanel* p = self.get()) p->ClosePanel();
        });
    }
    // The reward action and text are not reset, because the manager may set them before showing
    // the panel.
    if (tp::Image* bar = progressBar.get()) bar->setFillAmount(0);
    fillAmountTarget = 0;
    hitTimer = 0;
    chestIsOpen = false;
    rewardVideoPlayed = false;
    // A phone reports whether it can play ads; a development run without a
    // host uses the manager's stand-in.
    if (tp::AndroidBridge::hostPresent()) adTag = AdEmpty::Instance && AdEmpty::Instance->AdTag;
    else adTag = AdModuleManager::Instance().debugAdTag;
}

void ChestPanel::onDestroy() {
    // Drops the entry requestVideo() added under this owner.
    if (AdEmpty::Instance) AdEmpty::Instance->removeRewardVideoEndCallback(*this);
}

float ChestPanel::fillAmount() const {
    const tp::Image* bar = progressBar.get();
    return bar ? bar->fillAmount() : 0;
}

void ChestPanel::OpenChest() {
    hitTimer = 0;
    // From an empty target, ten taps without decay give 0.25 and forty fill it.
    fillAmountTarget = std::min(fillAmountTarget + kTapStep, 1.0f);
}

void ChestPanel::SetFillAmountTarget() { fillAmountTarget = 1; }

void ChestPanel::ClosePanel() {
    if (tp::GameObject* tip = TipRewardPanel.get()) tip->hide();
    gameObject().hide();
}

void ChestPanel::fixedUpdate() {
    const float dt = tp::Time::deltaTime();
    tp::Image* bar = progressBar.get();
    float fill = bar ? bar->fillAmount() : 0;
    // Closes a share of the remaining gap: at a step of 0.02 s a fifth of it, so 0 moves to 0.2
    // for a target of 1. The clamp prevents overshoot on steps longer than 0.1 s.
    fill += (fillAmountTarget - fill) * std::min(std::max(10 * dt, 0.0f), 1.0f);
    if (bar) bar->setFillAmount(fill);
    // Without a bar this reads 0, so neither threshold below is reached.
    fill = fillAmount();

    if (tp::AnimationPlayer* anim = chestAnim.get())
        anim->speed = fill < 0.25f ? 1.0f : fill < 0.5f ? 1.5f : fill < 0.75f ? 2.0f : 2.5f;

    hitTimer += dt;
    // After ten idle seconds a target of 0.5 has sunk to about 0.4. An open chest no longer
    // decays.
    if (hitTimer > kIdleBeforeDecay && !chestIsOpen)
        fillAmountTarget = std::max(fillAmountTarget - kDecayPerSecond * dt, 0.0f);

    if (fill >= kVideoAt && !rewardVideoPlayed && adTag) requestVideo();
    // The easing only approaches a target of 1, hence a threshold just below it.
    if (fill >= kOpenAt && !chestIsOpen) open();
}

void ChestPanel::requestVideo() {
    AdEmpty* ad = AdEmpty::Instance;
    if (!ad) return;  // no facade in this scene: the chest opens by taps alone
    tp::Ref<ChestPanel> self(this);
    ad->addRewardVideoEndCallback(*this, [self] {
        if (ChestPanel* p = self.get()) p->SetFillAmountTarget();
    });
    const bool enableAD = AdModuleManager::Instance().EnableAD;
    if (!tp::AndroidBridge::hostPresent() || enableAD) {
        // Set before the call so that later steps do not ask again. When ads are off it stays
        // false, and the request can still go out once they are enabled.
        rewardVideoPlayed = true;
        ad->ADShowReward(kChestAward);
    } else {
        tp::Log::info(std::string("未启用广告 EnableAD:") + (enableAD ? "True" : "False"));
    }
}

void ChestPanel::open() {
    // Set first, so the reward runs once per round.
    chestIsOpen = true;
    if (videoRewardAction) videoRewardAction();
    tp::Ref<tp::GameObject> tip = TipRewardPanel;
    std::string text = rewardString;
    // Panel and text are copied, so the tip shows the text as it was at opening.
    wait(0.5f, [tip, text] {
        tp::GameObject* panel = tip.get();
        if (!panel) return;
        panel->show();
        if (!text.empty())
            if (tp::Text* label = findTextIn(*panel, "RewardText")) label->setText(text);
    });
}

void ChestPanel::reflect(tp::TypeBuilder<ChestPanel>& t) {
    using C = ChestPanel;
    t.field("fillAmountTarget", &C::fillAmountTarget)
        .field("hitTimer", &C::hitTimer)
        .field("chestIsOpen", &C::chestIsOpen)
        .field("rewardVideoPlayed", &C::rewardVideoPlayed)
        .field("adTag", &C::adTag)
        .field("rewardString", &C::rewardString)
        .property<float>("fillAmount", [](const C& c) { return c.fillAmount(); }, nullptr)
        .method("OpenChest", &C::OpenChest)
        .method("SetFillAmountTarget", &C::SetFillAmountTarget)
        .method("ClosePanel", &C::ClosePanel);
}

}  // namespace tetrapod::ZRWV::AdModule
