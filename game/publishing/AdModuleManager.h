#pragma once
// Decides when the chest panel shows: only while ads are enabled, only once
// ever, or not again within a cooldown, as its flags say. Keeps the landscape
// and the portrait layout of the panel and hands the chosen one its reward.
// The host reaches it by object name ("AdModuleManager") to switch ads on or
// off and to hide the panel.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"

namespace tetrapod {
class ADButton;
}

namespace tetrapod::ZRWV::AdModule {

class ChestPanel;

class AdModuleManager : public tp::Component {
public:
    static constexpr const char* kObjectName = "AdModuleManager";
    // Preference mark: the chest has been shown (once-only rule).
    static constexpr const char* kShownKey = "HasBeenShowChestPanel";
    static constexpr int kPortrait = 1;

    // The manager of the running scene; when there is none, a bare one is
    // made (default flags, no panels).
    static AdModuleManager& Instance();
    static AdModuleManager* existing() { return instance; }

    // Scene values.
    bool showChestOnGameStart = false;  // show the chest 3 s after the manager starts
    bool showChestOnlyOnce = false;
    bool showChestHaveCD = false;
    float showChestCD = 300;  // seconds
    bool activeByEnableAD = false;
    bool debugAdTag = false;          // the facade's AdTag on a desktop without a host
    int debugScreenOrientation = 0;   // the orientation on a desktop (1 portrait)
    tp::Ref<ChestPanel> chestPanel_H, chestPanel_V;

    bool EnableAD = true;  // ads enabled, as the host reports
    float chestCDTimer = 0;
    tp::Ref<ChestPanel> currentChestPanel;

    ~AdModuleManager() override;
    void awake() override;
    void start() override;
    void fixedUpdate() override;

    // 1 is portrait (the device's, or debugScreenOrientation on a desktop).
    int ScreenOrientation() const;

    void ShowChestPanel();
    void ShowChestPanel(float delayTime);
    void AddChestPanelReward(std::function<void()> action, const std::string& rewardText);
    // The reward unlocks the first of `buttons` still shown: one per opened chest.
    void AddChestPanelReward(const std::vector<ADButton*>& buttons, const std::string& rewardText);

    // Host entry points.
    void HideChestPanel(const std::string& para);
    void SetEnableAD(const std::string& value);

    static void reflect(tp::TypeBuilder<AdModuleManager>& t);

private:
    static inline AdModuleManager* instance = nullptr;

    bool refused() const;
    void present();
    ChestPanel* panelForOrientation() const;
};

}  // namespace tetrapod::ZRWV::AdModule
