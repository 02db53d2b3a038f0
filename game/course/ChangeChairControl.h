#pragma once
// The chair chooser: an overlay over the paused game in which the player
// browses the chair types on a slowly turning display stand and picks one.
// It remembers the pick in the record's `defaultchair` and asks the level
// controller for the chair; it destroys itself when the player picks or
// cancels. Made from a template by the in-level menu.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"

namespace tp {
class Text;
}

namespace tetrapod {

class ChairControl;

class ChangeChairControl : public tp::Component {
public:
    ChangeChairControl();
    ~ChangeChairControl() override;

    static constexpr float kTurnDegreesPerSecond = 30;
    static constexpr float kFirstDegree = -45;

    // Scene configuration.
    std::vector<tp::Ref<tp::GameObject>> ChairDisplay;  // scene: one display object per chair ID
    std::vector<std::string> ChairName;                 // scene: the text key of each chair's name
    tp::Ref<tp::Text> ChairNameText;                    // scene
    tp::Ref<tp::GameObject> TurningStand;               // scene: turns under the display chairs
    // scene, may be absent: the stand's root where it stands outside the
    // chooser's own tree (in the 3-D scene); it goes with the chooser.
    tp::Ref<tp::GameObject> StandRoot;
    tp::Ref<tp::Text> ChairCount;                       // scene, may be absent: "3 / 7"
    // scene, may be empty: screen overlays of the level (the pieces' labels)
    // that would draw over the stand; hidden while the chooser is open.
    std::vector<tp::Ref<tp::GameObject>> hiddenWhileOpen;

    // State.
    int32_t currentChair = 0;
    int32_t selectedChair = 0;
    float turningdegree = kFirstDegree;
    std::unique_ptr<ChairControl> controls;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void OpenChooseMenu();
    void NextChair();
    void PreviousChair();
    // Picks the shown chair: the course's level controller spawns it (or
    // resumes with the chair in play) and the chooser goes.
    void SelectChair();
    // Leaves without picking: the chooser goes and the paused in-level menu
    // comes back.
    void Cancel();

    // True once the player picked or cancelled; later requests in the same
    // frame (a key and a click together) do nothing.
    bool closing() const { return closing_; }

    static void reflect(tp::TypeBuilder<ChangeChairControl>& t);

private:
    int chairCount() const { return static_cast<int>(ChairDisplay.size()); }
    void show(int chair);
    void refreshName();
    void close();
    void playsound(const char* name);
    void showNativeAd();

    bool closing_ = false;
    std::vector<tp::Ref<tp::GameObject>> hidden_;  // what start() hid, shown again at the end
    int languageListener_ = 0;
};

}  // namespace tetrapod
