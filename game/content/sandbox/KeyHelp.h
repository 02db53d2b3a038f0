#pragma once
// The Sandbox's on-screen key help, written from the live bindings of the
// current chair's actions (so a rebinding, made now or loaded from the player
// record, shows at once) and of the scene's reset action. The label's text is
// only replaced when a binding changed, so its glyph quads stay cached.

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/input/control_paths.h"
#include "game/content/sandbox/Sandbox.h"

namespace tp {
class InputAction;
class Text;
}  // namespace tp

namespace tetrapod {

class ChairControl;
class SandboxReset;

class KeyHelp : public tp::Component {
public:
    // The scene's reset action; empty: the help leaves it out.
    tp::Ref<SandboxReset> reset;
    // What there is to try ("Line 10 m, Step 0.12 m, ..."), the last line; "" for none.
    std::string challenges;

    void awake() override;
    void update() override;

    // Where the chair's tips go (a text of their own); empty: no tips.
    tp::Ref<tp::Text> tips;

    // The help for a chair's action set and the reset action (either may be
    // null), ending with the challenges when there are any.
    static std::string helpText(const ChairControl* chair, const tp::InputAction* reset,
                                const std::string& challenges = {});
    // How chair type `chairId` gets back on its feet and up the step, with
    // the keys of `chair`'s actions; "" without a chair.
    static std::string tipsText(const ChairControl* chair, int chairId);
    // A control as a player reads it: "<Keyboard>/q" -> "Q", "<Keyboard>/leftArrow"
    // -> "Left Arrow", "<Gamepad>/leftTrigger" -> "LT", "<Mouse>/leftButton" -> "Left Mouse".
    static std::string controlLabel(const std::string& path);
    // The labels of an action's plain bindings on one device, joined by "/"; "-" when none.
    static std::string bindingLabels(const tp::InputAction& action, tp::DeviceKind device);

    static void reflect(tp::TypeBuilder<KeyHelp>& t) { t.name("KeyHelp"); }

private:
    tp::Ref<tp::Text> text_;
    SandboxChair chair_;
    // The chair type and every binding path the text was written from: the
    // text is only written again (control names looked up) when one changed.
    std::string paths_;
    bool written_ = false;
};

}  // namespace tetrapod
