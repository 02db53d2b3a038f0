#pragma once
// The ad facade the rest of the game talks to: one long-lived component that
// learns the store platform from the host, applies the game's rules on top
// of the bridge (which ad kind a store gets, whether a rewarded video is
// needed at all), pauses the game while a rewarded video plays, runs the
// reward when the host reports success, and owns two confirmation dialogs
// below its object ("CustomCanvas/Panel/LoopDialog" and ".../RewardDialog").

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"

namespace tp {
class GameObject;
}

namespace tetrapod {

class AdEmpty : public tp::Component {
public:
    enum platformName { KESTA = 0, ORLU = 1, TANVEY = 2 };

    // The name the host calls back on (its messages go by object name).
    static constexpr const char* kObjectName = "AdEmpty";

    static inline AdEmpty* Instance = nullptr;
    // Reported by the host at the facade's creation; KESTA until then.
    static inline platformName platform = KESTA;
    static platformName CurrentPlatform() { return platform; }
    // The build's first scene (the loop dialog never shows there); empty:
    // the scene the facade was made in.
    static inline std::string firstSceneOfBuild;

    // Scene values.
    bool AdTag = false;             // the host can play ads (also set by SetAdTagToTrue)
    bool deletePlayerPrefs = false;  // erase the preference store whenever a facade is made

    tp::Ref<tp::GameObject> loopDialog, rewardDialog, canvas;  // found on first use
    std::function<void()> onReward;  // runs once on the next successful video

    // RewardVideoEndCallback: runs after every rewarded-video result. One
    // entry per owner; an entry whose owner is gone is skipped and dropped.
    void addRewardVideoEndCallback(tp::Component& owner, std::function<void()> fn);
    void removeRewardVideoEndCallback(tp::Component& owner);
    size_t rewardVideoEndCallbackCount() const { return endCallbacks_.size(); }

    ~AdEmpty() override;
    void awake() override;
    void start() override;

    // Game-facing operations.
    void ADShowNative(bool apply);
    void ADShowChaPing();
    void ADShowReward(const std::string& award);
    void ShowRewardPanel(const std::string& dialog, std::function<void()> action);
    void ShowRewardPanel(const std::string& dialog);
    void ShowLoopDialog();
    void Btn_NoLoop();
    void Btn_YesLoop();
    void Btn_No();
    void Btn_Yes();
    // Shows the panel, hides it 4 s of real time later (the pause does not hold it).
    void Loading(tp::GameObject* LoadingPanle);

    void ADShowKaiPing();
    void ADShowBanner();
    void ADShowNative_IntervalTime();
    void ADShowNative_IntervalNumber();
    void ADShowQuit();
    void ADShowMoreExciting();
    void ADShowMobileType();
    void YinSiZhengCe();
    void CloseAD();
    void OpenAD();
    void SignoutOnlyAccount();
    void Btn_EnableShowBanner();
    void Btn_DisableShowBanner();
    void Btn_CloseNativeAd();

    // The bridge directly, without the platform rules.
    static void ADShowKaiPing_Static();
    static void ADShowBanner_Static();
    static void ADShowReward_Static(const std::string& award);
    static void ADShowNative_Static();
    static void ADShowNative_IntervalTime_Static();
    static void ADShowNative_IntervalNumber_Static();
    static void ADShowChaPing_Static();
    static void ADShowQuit_Static();
    static void ADShowMoreExciting_Static();
    static void ADShowMobileType_Static();
    static void YinSiZhengCe_Static();
    static void CloseAD_Static();
    static void OpenAD_Static();

    // Host entry points.
    void ReceiveRewardFromAndroid(const std::string& rewardIndex);
    void SetAdTagToTrue();

    // The store platform a host text names; false for any other text.
    static bool parsePlatform(const std::string& text, platformName& out);

    static void reflect(tp::TypeBuilder<AdEmpty>& t);

private:
    void findDialogs();
    void pause();
    void resume();

    struct EndCallback {
        tp::Ref<tp::Component> owner;
        std::function<void()> fn;
    };
    std::vector<EndCallback> endCallbacks_;
    std::string firstScene_;
    bool dialogsLooked_ = false;
};

}  // namespace tetrapod
