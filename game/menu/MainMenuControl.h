#pragma once
// The main menu ("Main"): switches its panels, shows one of the display
// chairs at random, lists the best time of every course level with the best
// total, starts the course at a level, edits the player name, holds the
// settings panel (panel 3) and the language button, resets all level records
// after three presses, opens the maker's pages and quits.
//
// Panels by number: 0 the main panel, 1 levels, 2 the name box, 3 settings,
// 4 the maker's pages. Other modules attach through `levelButtons` (the level
// buttons, named by their level number), `overlaySlot` (an object above the
// panels for pop-ups) and `publishing` (the calls the menu makes into the
// publishing module, empty until that module sets them).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/ui/font.h"

namespace tp {
class Button;
class InputField;
class Text;
}  // namespace tp

namespace tetrapod {

class ChairControl;
class SettingPanel;

class MainMenuControl : public tp::Component {
public:
    static constexpr const char* kSceneName = "Main";
    static constexpr const char* kCourseScene = "Levels";
    static constexpr const char* kRoomScene = "MultiPlayer";
    static constexpr int kLevelPanel = 1, kNamePanel = 2, kSettingsPanel = 3, kAboutPanel = 4;
    static constexpr int kCourseLevels = 12;

    static inline tp::Ref<MainMenuControl> Instance;

    MainMenuControl();
    ~MainMenuControl() override;

    // Scene configuration.
    std::vector<tp::Ref<tp::GameObject>> menupanels;     // by panel number
    std::vector<tp::Ref<tp::GameObject>> firstselected;  // per panel, selected when it opens
    std::vector<tp::Ref<tp::GameObject>> DisplayChair;   // the seven display chairs
    std::vector<tp::Ref<tp::Text>> timetext;             // best times of levels 0..11
    tp::Ref<tp::Text> btttext, resetrecordtext;
    tp::Ref<tp::InputField> nametext;
    std::shared_ptr<tp::Font> thefont = tp::Font::defaultFont();
    std::vector<tp::FontFaceRef> forothers = tp::Font::defaultFallbacks();
    std::vector<tp::FontFaceRef> forJapanese = tp::Font::japaneseFallbacks();
    std::vector<tp::Ref<tp::Button>> levelButtons;     // levels 0..11; object names "0".."11"
    std::vector<tp::Ref<tp::GameObject>> ADButtons;    // unlock overlays of the level buttons (publishing)
    tp::Ref<tp::GameObject> overlaySlot;               // pop-ups above the panels (publishing)
    tp::Ref<SettingPanel> settingpanel;                // on menu panel 3
    tp::Ref<tp::Button> multiplayerButton;             // enabled once the room scene exists
    tp::Ref<tp::GameObject> multiplayerHint;           // shown while it does not
    std::vector<std::string> links;                    // the four pages' addresses (MenuLinks.h)

    // The menu's calls into the publishing module.
    struct Publishing {
        std::function<void(int)> ADShowNative;
        std::function<void(std::vector<tp::Ref<tp::GameObject>>&, const std::string&)> AddChestPanelReward;
        std::function<void(float)> ShowChestPanel;
    };
    static inline Publishing publishing;

    std::unique_ptr<ChairControl> controls;  // the menu's own actions (left, right)
    int shownChair = -1;                     // index of the display chair shown
    int currentPanel = 0;

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    void setPanel(int id);
    void setLevel(int level);
    void changeplayername(const std::string& name);
    void saveusersetting();
    void ChangeLanguage();
    void ResetButton();
    void QuitGame();
    void smallsupport();
    void MultiPlayer();
    // The menu's back action (Escape, the gamepad's east button): panel 0 again.
    void BackToMain();
    // The maker's pages (MenuLinks.h); a fifth link and two record operations do nothing.
    void socialpage();
    void videochannel();
    void donationpage();
    void leaderboardpage();
    void otherlink() {}
    void clearAchievement() {}
    void AddOddRecord() {}
    void Left();
    void Right();
    void SetupSetting();
    void selectiondebug();
    static std::string timetoString(double time);

    static void reflect(tp::TypeBuilder<MainMenuControl>& t);

private:
    void fillLevelPanel();
    void unlockMarks();
    void openLink(int index);
    void playsound(const char* name);
};

}  // namespace tetrapod
