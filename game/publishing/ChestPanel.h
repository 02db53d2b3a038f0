#pragma once
// A treasure chest the player opens by tapping: each tap raises the bar's
// target, the bar follows it, and once the bar is a quarter full a rewarded
// video is asked for; when the video ends (whatever the host reports) the
// bar fills, the chest opens, the reward runs and a tip panel shows the
// reward text. Managed by AdModuleManager, which decides when it shows.

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"

namespace tp {
class AnimationPlayer;
class Button;
class GameObject;
class Image;
}

namespace tetrapod::ZRWV::AdModule {

class ChestPanel : public tp::Component {
public:
    static constexpr const char* kChestAward = "宝箱激励";
    static constexpr float kTapStep = 0.025f;
    static constexpr float kVideoAt = 0.25f;
    static constexpr float kOpenAt = 0.99f;
    static constexpr float kIdleBeforeDecay = 0.3f;  // seconds without a tap
    static constexpr float kDecayPerSecond = 0.01f;

    // Scene values.
    tp::Ref<tp::AnimationPlayer> chestAnim;
    tp::Ref<tp::Button> openChestButton, okButton;
    tp::Ref<tp::Image> progressBar;
    tp::Ref<tp::GameObject> TipRewardPanel;  // has a text child "RewardText"

    float fillAmountTarget = 0;
    float hitTimer = 0;
    bool chestIsOpen = false;
    bool rewardVideoPlayed = false;
    bool adTag = false;
    std::function<void()> videoRewardAction;
    std::string rewardString;

    void onEnable() override;
    void fixedUpdate() override;
    void onDestroy() override;

    void OpenChest();
    void SetFillAmountTarget();
    void ClosePanel();

    float fillAmount() const;
    static void reflect(tp::TypeBuilder<ChestPanel>& t);

private:
    void requestVideo();
    void open();
};

}  // namespace tetrapod::ZRWV::AdModule
