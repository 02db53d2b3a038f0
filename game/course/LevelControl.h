#pragma once
// The course's level controller: shows one level at a time, spawns and
// replaces the player's chair, runs the level timer from the first move,
// records better times and runs the in-level menu. One per course scene.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/listener_list.h"
#include "engine/core/reflection.h"
#include "game/menu/UserSetting.h"

namespace tp {
class Text;
class Button;
}  // namespace tp

namespace tetrapod {

class ChairControl;
class ChairData;
class MC_Control;
class SettingPanel;

class LevelControl : public tp::Component {
public:
    // Creates an object from scene data under `parent` (null: at the root).
    using Template = std::function<tp::GameObject*(tp::World&, tp::GameObject* parent)>;

    static inline tp::Ref<LevelControl> Instance;

    LevelControl();
    ~LevelControl() override;

    // Scene configuration.
    std::vector<tp::Ref<tp::GameObject>> Levels;   // scene: level objects by number, each with a `Levels`
    std::vector<Template> Chairs;                  // scene: chair templates by chair ID
    tp::Ref<tp::Text> Timer, LevelName, speedlabel;  // scene
    tp::Ref<tp::GameObject> Menu;                  // scene: the in-level menu
    std::vector<tp::Ref<tp::Button>> selectitems;  // scene: entry 0 checkpoint, entry 1 the fallback selection
    tp::Ref<tp::GameObject> settingmenu, settingmenufirst;  // scene: may be absent
    tp::Ref<SettingPanel> settingpanel;            // scene: the settings panel on `settingmenu`; may be absent
    Template Finish;                               // scene: the finish banner; its child 1 holds a Text
    tp::Ref<tp::GameObject> UIparent;              // scene
    tp::Ref<tp::GameObject> next;                  // scene: the "to the next level" hint
    Template nomoresavept;                         // scene
    Template ChangeChairMenu;                      // scene: the chair chooser; may be absent
    int32_t firstChair = -1;                       // scene: the chair a run starts with (-1: the record's default)

    // State.
    int32_t level = 0;
    int32_t savepointleft = 2;
    int32_t cci = -1;
    tp::Ref<tp::GameObject> currentChair;
    tp::ListenerList<std::function<void(tp::GameObject*)>> OnCurrentChairChange;
    tp::Ref<tp::GameObject> ccmcurrent;
    float time = 0;
    bool started = false, ended = false, speeduped = false;
    float realcountdown = 0;
    std::array<bool, 4> level3flags{};
    UserSetting usersetting;                    // the settings panel's working copy
    std::unique_ptr<ChairControl> controls;     // the controller's own menu actions

    static constexpr int kMaxLevels = 12;
    static constexpr const char* kCurrentLevelKey = "currentLevel";

    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Virtual so the chair's and the chair body's tests can count their calls.
    virtual void setnewLevel(int lv);
    // Starts the level timer on the level's first move.
    virtual void startedtimer();
    // Toggles the pre-start fast-forward.
    virtual void speedup();
    // Refreshes the settings panel's key labels after a rebinding.
    virtual void showkey();
    // The chair body's reports: the goal reached, one activation used, none
    // left, a stone in target `id` on level 2.
    virtual void endgame();
    virtual void saveminusone() { --savepointleft; }
    virtual void nomoresaveptfx();
    virtual void setLevel3flags(int id);
    void FinishMessage(const std::string& message);
    // Minutes (at least two digits, uncapped), seconds and milliseconds, each
    // rounded down: "01:05.500". Double, so values just below a boundary
    // (3599.9999) stay below it; negative or not finite reads as 0.
    static std::string timetoString(double time);

    // In-level menu.
    void UITrigger();
    void toCheckPoint();
    void restart();
    void ChangeChairM();
    void Settings();
    void BacktoMenu();
    void toMainMenu();
    void changeChair();
    // The chooser was left without a pick: the paused in-level menu returns.
    void chooserClosed();
    void MenuEnable();
    void MenuDisable();
    void selectiondebug();
    // The settings panel's steps while it is showing.
    void Left();
    void Right();

    // The spawned chair's seat parts (null without a chair).
    ChairData* chairBody() const;
    MC_Control* chairController() const;
    bool menuShowing() const;

    static void reflect(tp::TypeBuilder<LevelControl>& t);

private:
    void prepareEntry0();
    void spawnChair(int id);
    void chairInput(bool on);
    void playsound(const char* name);
    // The in-level menu's entries ask the ad facade for a native ad (when one exists).
    void showNativeAd();
};

}  // namespace tetrapod
