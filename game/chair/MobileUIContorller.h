#pragma once
// The on-screen controls of the course: forwards the on-screen buttons to the
// controller of the chair in play, switches between the panel of forward-leg
// buttons and the panel of backward-leg buttons, and owns the save-point
// button, the next-level button and the whole in-game button layer, which
// the chair body, the level controller and the chair chooser show and hide.
// The layer shows on a phone, or anywhere when the command line asks for it
// (--touch-controls).

#include <array>
#include <cstdint>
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

class LevelControl;
class MC_Control;

class MobileUIContorller : public tp::Component {
public:
    static constexpr int kButtonCount = 10;  // key numbers 0..9
    static constexpr const char* kForwardCaption = "前进";
    static constexpr const char* kBackwardCaption = "后退";

    tp::Ref<LevelControl> levelControl;                 // scene
    tp::Ref<tetrapod::MC_Control> MC_Control;           // the controller of the chair in play
    tp::Ref<tp::GameObject> Forward, backward;          // scene: the two panels; at most one shows
    tp::Ref<tp::Text> switchButton;                     // scene: the panel switch's caption
    tp::Ref<tp::GameObject> saveButton, nextButton;     // scene
    tp::Ref<tp::GameObject> GameUI;                     // scene: the whole button layer

    static inline tp::Ref<MobileUIContorller> instance;
    // The registered controller, or null: callers skip what a scene lacks.
    static MobileUIContorller* Instance() { return instance.get(); }

    // Whether the layer shows at all: on a phone, or when asked for.
    static inline bool touchControlsAsked = false;
    static bool wanted();
    // Reads "--touch-controls" from the game's command-line options.
    static void parseOptions(const std::vector<std::string>& extra);

    void awake() override;
    void start() override;
    void update() override;
    void onDisable() override;
    void onDestroy() override;

    void OnChairChange(tp::GameObject* chair);
    void MobileButtonPerformed(int n);
    void MobileButtonRelease(int n);
    void SetSavePoint();
    void SwitchMode();

    // Shows or hides the layer's objects; the layer itself only where wanted().
    void showGameUI(bool on);
    void showSaveButton(bool on);
    void showNextButton(bool on);

    // What a button holds: the pointers (fingers, the mouse) pressing it.
    int held(int n) const { return n >= 0 && n < kButtonCount ? held_[size_t(n)] : 0; }
    // A pointer pressed or let go of button `n`: the first press performs
    // it, the last release releases it, so two fingers on one button act once.
    // While the chair's input is off (a menu is open) a press does nothing,
    // as the keys do nothing then; the save and next buttons (`n` =
    // kSaveButton) follow the same rule.
    static constexpr int kSaveButton = -1;
    void pointerDown(int n);
    void pointerUp(int n);

    static void reflect(tp::TypeBuilder<MobileUIContorller>& t);

private:
    // Lets go of every held button numbered in [first, last): a hidden
    // button never hears its finger lift.
    void releaseHeld(int first, int last);

    std::array<int, kButtonCount> held_{};
    int chairListener_ = 0;
};

}  // namespace tetrapod
