/*
 * Runs reward offers from the request to the payout and passes other ad requests on to
 * AdvertisingSystem. An offer puts its action in onReward, then either opens the reward dialog or
 * goes straight to ADShowReward. Both ways lead to ReceiveRewardFromAndroid, which runs the
 * action, restarts game time and tells the end callbacks; it is called directly while AdTag is
 * false and by the host otherwise. onReward is a single slot, so a newer offer replaces an older
 * one. One instance lives across scene changes, and the platform it reads in awake() steers the
 * native and ChaPing requests.
 */
#include "game/publishing/AdEmpty.h"

#include "engine/android/android_module.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/publishing/AdvertisingSystem.h"
#include "game/publishing/PublishingObjects.h"

namespace tetrapod {

AdEmpty::~AdEmpty() {
    // A duplicate destroyed by awake() also comes through here and must not clear the pointer to
    // the surviving instance.
    if (Instance == this) Instance = nullptr;
}

// An unknown text leaves out untouched, so the caller must check the result before using it.
bool AdEmpty::parsePlatform(const std::string& text, platformName& out) {
    if (text == "ORLU") out = ORLU;
    else if (text == "KESTA") out = KESTA;
    else if (text == "TANVEY") out = TANVEY;
    else return false;
    return true;
}

void AdEmpty::awake() {
    tp::Log::info("awake()...");
    if (deletePlayerPrefs) tp::Prefs::deleteAll();
    if (Instance && Instance != this) {
        tp::Log::info("销毁自身");
        world().destroy(&gameObject());
        // Leaves before any registration, so a duplicate does not take over Instance or the host
        // messages.
        return;
    }
    tp::Log::info("赋值自身instance");
    Instance = this;
    world().dontDestroyOnLoad(&gameObject());
    // Remembered now because this object outlives the scene; ShowLoopDialog compares later scenes
    // with it.
    firstScene_ = firstSceneOfBuild.empty() ? world().currentScene() : firstSceneOfBuild;
    // The platform and the switched-off log belong to this run: a later world
    // (the next test, a second runtime) starts from the defaults again.
    world().atEnd(&platform, [] {
        platform = KESTA;
        tp::Log::setEnabled(true);
    });
    // The host reaches these two methods by name, and the same names are registered in reflect().
    // Renaming either method means changing its string in both places.
    tp::hostMessages(world()).allow("AdEmpty", "ReceiveRewardFromAndroid");
    tp::hostMessages(world()).allow("AdEmpty", "SetAdTagToTrue");
    if (auto text = tp::AndroidBridge::staticString("platformName")) {
        platformName p;
        if (parsePlatform(*text, p)) platform = p;
    }
}

void AdEmpty::start() {
    // A duplicate may still get here before its destruction, and it must not touch the log switch.
    if (Instance != this) return;
    tp::Log::setEnabled(false);
}

void AdEmpty::addRewardVideoEndCallback(tp::Component& owner, std::function<void()> fn) {
    // Removing first keeps one callback per owner: adding again replaces the old function.
    removeRewardVideoEndCallback(owner);
    endCallbacks_.push_back({tp::Ref<tp::Component>(&owner), std::move(fn)});
}

void AdEmpty::removeRewardVideoEndCallback(tp::Component& owner) {
    // Also drops entries whose owner no longer exists, so the list is tidied at each add or
    // remove.
    std::erase_if(endCallbacks_, [&](const EndCallback& e) { return e.owner.get() == &owner || !e.owner; });
}

// Pauses do not stack. One resume() sets the scale to 1 however many pauses came before, and
// whatever the scale was.
void AdEmpty::pause() { tp::Time::setTimeScale(0); }
void AdEmpty::resume() { tp::Time::setTimeScale(1); }

// Searches only for references that are still empty, so those already set are kept and a missing
// object is looked for again on the next call. The canvas has a second chance through its tag.
void AdEmpty::findDialogs() {
    if (dialogsLooked_ && loopDialog && rewardDialog && canvas) return;
    dialogsLooked_ = true;
    tp::GameObject& self = gameObject();
    if (!loopDialog) loopDialog = self.find("CustomCanvas/Panel/LoopDialog");
    if (!rewardDialog) rewardDialog = self.find("CustomCanvas/Panel/RewardDialog");
    if (!canvas) {
        canvas = self.find("CustomCanvas");
        if (!canvas) canvas = world().findWithTag("CustomCanvas");
    }
}

void AdEmpty::ADShowNative(bool apply) {
    if (platform == ORLU || apply) AdvertisingSystem::ADShowNative();
    else tp::Log::info("非奥鲁平台，原生已禁用");
}

void AdEmpty::ADShowChaPing() {
    if (platform == TANVEY) {
        tp::Log::info("TANVEY平台插屏自动转化为原生");
        // Calls AdvertisingSystem directly, because the member ADShowNative would turn the request
        // away on any platform but ORLU unless apply is set.
        AdvertisingSystem::ADShowNative();
    } else {
        AdvertisingSystem::ADShowChaPing();
    }
}

// With AdTag set, the result arrives later as a host message. Without it, the reward, the resume
// and the end callbacks have all run before this returns, so callers must set onReward and pause
// first.
void AdEmpty::ADShowReward(const std::string& award) {
    if (AdTag) {
        AdvertisingSystem::ADShowReward(award);
        return;
    }
    // No ads to play: the reward is granted at once.
    tp::Log::info("ADShowReward:" + award);
    ReceiveRewardFromAndroid(award);
}

void AdEmpty::ReceiveRewardFromAndroid(const std::string& rewardIndex) {
    // Only the exact text "Reward" pays out. Any other result, such as one containing "fail",
    // skips the action but still resumes the game and runs the end callbacks.
    if (rewardIndex.find("fail") == std::string::npos && rewardIndex == "Reward" && onReward) {
        // Cleared before it runs, so a reward that asks for another video cannot run twice.
        auto reward = std::move(onReward);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly. Doing
        // this before the call also keeps a new action that the reward itself may store.
        onReward = nullptr;
        reward();
    }
    resume();
    tp::Log::info("激励视频播放结束回调");
    // Runs over a copy, since a callback may add or remove entries and so invalidate iteration
    // over the member. The owner is tested again at each step because an earlier callback may have
    // destroyed it.
    auto callbacks = endCallbacks_;
    std::erase_if(endCallbacks_, [](const EndCallback& e) { return !e.owner; });
    for (auto& e : callbacks)
        if (e.owner && e.fn) e.fn();
}

// From here on, offers with a text open the dialog and reward requests go to AdvertisingSystem
// instead of being granted at once.
void AdEmpty::SetAdTagToTrue() { AdTag = true; }

void AdEmpty::ShowRewardPanel(const std::string& dialog, std::function<void()> action) {
    // With no text to show or no ads to play, the question is skipped and the reward requested
    // immediately. Otherwise the action waits in onReward for Btn_Yes, and the game is not paused
    // until then.
    if (dialog.empty() || !AdTag) {
        pause();
        onReward = std::move(action);
        ADShowReward("Reward");
        return;
    }
    findDialogs();
    onReward = std::move(action);
    if (tp::GameObject* d = rewardDialog.get()) {
        if (tp::Text* text = findTextIn(*d, "Text_Dialog")) text->setText(dialog);
        d->show();
    }
}

void AdEmpty::ShowRewardPanel(const std::string& dialog) {
    findDialogs();
    // A reward that does nothing replaces any action left by an earlier offer, so this video
    // cannot pay that one out.
    onReward = [] {};
    if (tp::GameObject* d = rewardDialog.get()) {
        if (tp::Text* text = findTextIn(*d, "Text_Dialog")) text->setText(dialog);
        d->show();
    }
    ADShowReward("Reward");
}

void AdEmpty::ShowLoopDialog() {
    // The loop dialog stays away in the first scene.
    if (world().currentScene() == firstScene_) return;
    // apply is true, so the native ad is requested on every platform, not just ORLU.
    ADShowNative(true);
    findDialogs();
    if (tp::GameObject* d = loopDialog.get()) d->show();
}

void AdEmpty::Btn_NoLoop() {
    findDialogs();
    if (tp::GameObject* d = loopDialog.get()) d->hide();
    ADShowChaPing();
}

void AdEmpty::Btn_YesLoop() {
    pause();
    findDialogs();
    if (tp::GameObject* d = loopDialog.get()) d->hide();
    // Clears out an earlier offer's action; watching from the loop dialog grants nothing.
    onReward = [] {};
    ADShowReward("Reward");
}

// No resume() is needed, since the path that opened the dialog did not pause.
void AdEmpty::Btn_No() {
    findDialogs();
    if (tp::GameObject* d = rewardDialog.get()) d->hide();
}

// Second half of a dialog offer: onReward already holds the action, and ReceiveRewardFromAndroid
// undoes the pause.
void AdEmpty::Btn_Yes() {
    pause();
    findDialogs();
    if (tp::GameObject* d = rewardDialog.get()) d->hide();
    ADShowReward("Reward");
}

void AdEmpty::Loading(tp::GameObject* LoadingPanle) {
    if (!LoadingPanle) return;
    LoadingPanle->show();
    tp::Ref<tp::GameObject> panel(LoadingPanle);
    // Counted in real time, so a time scale of 0 from pause() does not hold the panel up. The Ref
    // covers a panel destroyed within the four seconds.
    wait(4, [panel] {
        if (tp::GameObject* p = panel.get()) p->hide();
    }, tp::TimeKind::Real);
}

void AdEmpty::ADShowKaiPing() { AdvertisingSystem::ADShowKaiPing(); }
void AdEmpty::ADShowBanner() { AdvertisingSystem::ADShowBanner(); }
void AdEmpty::ADShowNative_IntervalTime() { AdvertisingSystem::ADShowNative_IntervalTime(); }
void AdEmpty::ADShowNative_IntervalNumber() { AdvertisingSystem::ADShowNative_IntervalNumber(); }
void AdEmpty::ADShowQuit() { AdvertisingSystem::ADShowQuit(); }
void AdEmpty::ADShowMoreExciting() { AdvertisingSystem::ADShowMoreExciting(); }
void AdEmpty::ADShowMobileType() { AdvertisingSystem::ADShowMobileType(); }
void AdEmpty::YinSiZhengCe() { AdvertisingSystem::YinSiZhengCe(); }
void AdEmpty::CloseAD() {
    tp::Log::info("关闭广告");
    AdvertisingSystem::CloseAD();
}
void AdEmpty::OpenAD() {
    tp::Log::info("打开广告");
    AdvertisingSystem::OpenAD();
}
void AdEmpty::SignoutOnlyAccount() { AdvertisingSystem::callHost("", "SignOutOnlyAccount"); }
void AdEmpty::Btn_EnableShowBanner() { AdvertisingSystem::callHost("EnableShowBanner", "EnableShowBanner"); }
void AdEmpty::Btn_DisableShowBanner() { AdvertisingSystem::callHost("DisableShowBanner", "DisableShowBanner"); }
void AdEmpty::Btn_CloseNativeAd() { AdvertisingSystem::callHost("CloseNativeAd", "DestroyNativeAd"); }

// The static forms need no instance and skip the member versions' platform and AdTag checks. On
// TANVEY, for example, ADShowChaPing_Static still asks for ChaPing, where ADShowChaPing would ask
// for a native ad.
void AdEmpty::ADShowKaiPing_Static() { AdvertisingSystem::ADShowKaiPing(); }
void AdEmpty::ADShowBanner_Static() { AdvertisingSystem::ADShowBanner(); }
void AdEmpty::ADShowReward_Static(const std::string& award) { AdvertisingSystem::ADShowReward(award); }
void AdEmpty::ADShowNative_Static() { AdvertisingSystem::ADShowNative(); }
void AdEmpty::ADShowNative_IntervalTime_Static() { AdvertisingSystem::ADShowNative_IntervalTime(); }
void AdEmpty::ADShowNative_IntervalNumber_Static() { AdvertisingSystem::ADShowNative_IntervalNumber(); }
void AdEmpty::ADShowChaPing_Static() { AdvertisingSystem::ADShowChaPing(); }
void AdEmpty::ADShowQuit_Static() { AdvertisingSystem::ADShowQuit(); }
void AdEmpty::ADShowMoreExciting_Static() { AdvertisingSystem::ADShowMoreExciting(); }
void AdEmpty::ADShowMobileType_Static() { AdvertisingSystem::ADShowMobileType(); }
void AdEmpty::YinSiZhengCe_Static() { AdvertisingSystem::YinSiZhengCe(); }
void AdEmpty::CloseAD_Static() { AdvertisingSystem::CloseAD(); }
void AdEmpty::OpenAD_Static() { AdvertisingSystem::OpenAD(); }

void AdEmpty::reflect(tp::TypeBuilder<AdEmpty>& t) {
    using A = AdEmpty;
    // platform has no setter and so is read-only here. The cast selects the ShowRewardPanel
    // overload that takes only a text; the one with an action is not registered.
    t.field("AdTag", &A::AdTag)
        .field("deletePlayerPrefs", &A::deletePlayerPrefs)
        .property<int>("platform", [](const A&) { return int(platform); }, nullptr)
        .method("ADShowNative", &A::ADShowNative)
        .method("ADShowChaPing", &A::ADShowChaPing)
        .method("ADShowReward", &A::ADShowReward)
        .method("ShowRewardPanel", static_cast<void (A::*)(const std::string&)>(&A::ShowRewardPanel))
        .method("ShowLoopDialog", &A::ShowLoopDialog)
        .method("Btn_NoLoop", &A::Btn_NoLoop)
        .method("Btn_YesLoop", &A::Btn_YesLoop)
        .method("Btn_No", &A::Btn_No)
        .method("Btn_Yes", &A::Btn_Yes)
        .method("ADShowKaiPing", &A::ADShowKaiPing)
        .method("ADShowBanner", &A::ADShowBanner)
        .method("ADShowNative_IntervalTime", &A::ADShowNative_IntervalTime)
        .method("ADShowNative_IntervalNumber", &A::ADShowNative_IntervalNumber)
        .method("ADShowQuit", &A::ADShowQuit)
        .method("ADShowMoreExciting", &A::ADShowMoreExciting)
        .method("ADShowMobileType", &A::ADShowMobileType)
        .method("YinSiZhengCe", &A::YinSiZhengCe)
        .method("CloseAD", &A::CloseAD)
        .method("OpenAD", &A::OpenAD)
        .method("SignoutOnlyAccount", &A::SignoutOnlyAccount)
        .method("Btn_EnableShowBanner", &A::Btn_EnableShowBanner)
        .method("Btn_DisableShowBanner", &A::Btn_DisableShowBanner)
        .method("Btn_CloseNativeAd", &A::Btn_CloseNativeAd)
        .method("ReceiveRewardFromAndroid", &A::ReceiveRewardFromAndroid)
        .method("SetAdTagToTrue", &A::SetAdTagToTrue);
}

}  // namespace tetrapod
