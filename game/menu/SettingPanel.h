#pragma once
// The settings panel shared by the main menu and the course's in-level menu:
// eight rows stepped with the menu's left and right actions, value labels that
// follow language changes, the ten key labels with their rebinding buttons
// (where the menu has them), and the working copy of the settings that every
// change applies and saves through PlayerData::applyUserSetting.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "game/menu/UserSetting.h"

namespace tp {
class Text;
}

namespace tetrapod {

class SettingPanel : public tp::Component {
public:
    enum Row { kFullScreen, kQuality, kMusicVolume, kSoundVolume, kAutoCentreY, kSensitivity, kInvertX, kInvertY };
    static constexpr int kRowCount = 8;
    static constexpr int kKeyCount = 10;

    // Scene values.
    std::vector<tp::Ref<tp::GameObject>> settinglabels;  // the eight selectable rows, in row order
    std::vector<tp::Ref<tp::Text>> theitems;  // their value labels; translated ones carry a TextCode
    std::vector<tp::Ref<tp::Text>> remapkeys; // the ten key labels; empty where the menu has none
    tp::Ref<tp::GameObject> settingmenufirst; // the row selected when the panel opens
    // Starts rebinding key 0..9 on the player's chair; empty where nothing can rebind.
    std::function<void(int)> rebindKey;

    // The working copy, taken from the stored record when the panel is created.
    UserSetting usersetting;
    // The working copy, taken now if the panel has not awoken yet (built hidden).
    UserSetting& working() {
        ensureCopy();
        return usersetting;
    }

    static const std::array<const char*, 4>& Quality();       // value keys by quality level
    static const std::array<const char*, 2>& AutoCentre_Y();  // "on", "off": every on/off row

    void awake() override;

    // Fills the value labels from the working copy and refreshes the selection shortly after.
    void SetupSetting();
    // One step down or up on the selected row (table in the .cpp), then apply and save.
    void Left();
    void Right();
    // The key labels from the stored binding overrides; empty entries leave their label.
    void showkey();
    void keyrebind(int key);
    // Clears and restores the selection so the interface redraws its highlight.
    void selectiondebug();

    // The row the interface selection is on, or -1.
    int selectedRow() const;
    // Selects `row` and steps it (the on-screen arrows beside each row).
    void stepRow(int row, bool right);

    // Shown text of a value: "On", "Low", "25", "2.0".
    static std::string sensitivityText(float v);
    static std::string volumeText(float v);

    static void reflect(tp::TypeBuilder<SettingPanel>& t);

private:
    void ensureCopy();
    void step(bool right);
    void refreshRow(int row);
    void apply();
    void playsound(const char* name);
    void setTranslated(int row, const char* key);

    bool copied_ = false;
};

}  // namespace tetrapod
