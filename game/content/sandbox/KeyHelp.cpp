/*
 * Turns the current bindings into help a player can read. update() gathers the chair type and the
 * binding paths into one string and compares it with the last one; on a difference helpText() and
 * tipsText() build their texts again. Both go through bindingLabels(), which picks an action's
 * bindings on one device and names them with controlLabel(). The builders are static and take what
 * they need as arguments, so they also work without a component.
 */
#include "game/content/sandbox/KeyHelp.h"

#include <cctype>
#include <utility>

#include "engine/core/world.h"
#include "engine/input/input_action.h"
#include "engine/ui/text.h"
#include "game/chair/ChairControl.h"
#include "game/chair/MC_Control.h"
#include "game/content/sandbox/ChairTips.h"
#include "game/content/sandbox/ChallengeLabel.h"
#include "game/content/sandbox/SandboxReset.h"

namespace tetrapod {

namespace {

// "leftArrow" -> "Left Arrow".
std::string words(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '/') {
            out += ' ';
            continue;
        }
        // A capital starts a new word, except at the very start, where a space would lead the
        // label.
        if (i > 0 && std::isupper(static_cast<unsigned char>(c))) out += ' ';
        out += i == 0 || name[i - 1] == '/' ? char(std::toupper(static_cast<unsigned char>(c))) : c;
    }
    return out;
}

std::string gamepadLabel(std::string_view name) {
    static const std::pair<const char*, const char*> names[] = {
        {"leftTrigger", "LT"},   {"rightTrigger", "RT"},     {"leftShoulder", "LB"},   {"rightShoulder", "RB"},
        {"buttonNorth", "Y"},    {"buttonEast", "B"},        {"buttonWest", "X"},      {"buttonSouth", "A"},
        {"select", "Back"},      {"start", "Start"},         {"leftStickPress", "L3"}, {"rightStickPress", "R3"},
        {"dpad/up", "D-pad up"}, {"dpad/down", "D-pad down"}, {"dpad/left", "D-pad left"},
        {"dpad/right", "D-pad right"},
    };
    for (const auto& [path, label] : names)
        if (name == path) return label;
    // Controls outside the table are still named, by splitting their path into words.
    return words(name);
}

const char* const kLegOrder = "(left-back, left-front, right-front, right-back)";

}  // namespace

void KeyHelp::awake() { text_ = gameObject().getComponent<tp::Text>(); }

void KeyHelp::update() {
    tp::Text* text = text_.get();
    if (!text) return;
    const MC_Control* c = chair_.controller(world());
    const ChairControl* chair = c ? c->controls.get() : nullptr;
    const SandboxReset* r = reset.get();
    const tp::InputAction* resetAction = r ? &r->resetAction() : nullptr;
    const int chairId = c ? c->ChairID : 0;
    // The chair type is part of the comparison because the tips depend on it even when two chairs
    // share the same bindings. Anything else the texts come to depend on has to go in here too, or
    // a change to it won't show.
    std::string paths = std::to_string(chairId) + '#';
    auto note = [&paths](const tp::InputAction& a) {
        // The effective path takes in overrides, so a rebinding changes the string. The separators
        // keep bindings and actions apart: a path that moves from one action to the next gives a
        // different string.
        for (const tp::InputBinding& b : a.bindings()) (paths += b.effectivePath()) += '\n';
        paths += '|';
    };
    if (chair)
        for (int k = 0; k < ChairControl::kKeyCount; ++k) note(*chair->rebindableAction(k));
    paths += '#';
    if (resetAction) note(*resetAction);
    if (written_ && paths == paths_) return;
    paths_ = std::move(paths);
    written_ = true;
    std::string help = helpText(chair, resetAction, challenges);
    // A changed path can still give the same words, for instance on a device the help doesn't
    // list; the text is then left alone.
    if (help != text->text()) text->setText(std::move(help));
    if (tp::Text* t = tips.get()) {
        std::string tip = tipsText(chair, chairId);
        if (tip != t->text()) t->setText(std::move(tip));
    }
}

std::string KeyHelp::controlLabel(const std::string& path) {
    std::string canonical = tp::ControlPaths::canonical(path);
    const std::string& p = canonical.empty() ? path : canonical;
    const size_t close = p.find('>');
    // A path without a device in angle brackets, or with nothing after them, is returned whole.
    // For "<Keyboard>" close is 9 and the size 10, so 11 > 10 stops the cut below from running
    // past the end.
    if (p.empty() || p[0] != '<' || close == std::string::npos || close + 2 > p.size()) return p;
    const std::string_view device(p.data() + 1, close - 1);
    // For "<Keyboard>/q" the size is 12 and close is 9, which leaves 12 - 9 - 2 = 1 character, the
    // "q" after the slash.
    const std::string_view name(p.data() + close + 2, p.size() - close - 2);
    if (device == "Keyboard") {
        if (name.size() == 1) return std::string(1, char(std::toupper(static_cast<unsigned char>(name[0]))));
        return words(name);
    }
    if (device == "Gamepad") return gamepadLabel(name);
    if (device == "Mouse") {
        // "leftButton" has "Button" at 4, so "left" is kept and gives "Left Mouse". A name that
        // starts with "Button" has nothing before it and falls through to the plain words.
        const size_t button = name.find("Button");
        if (button != std::string_view::npos && button > 0) return words(name.substr(0, button)) + " Mouse";
    }
    return words(name);
}

std::string KeyHelp::bindingLabels(const tp::InputAction& action, tp::DeviceKind device) {
    std::string out;
    for (const tp::InputBinding& b : action.bindings()) {
        if (b.isComposite || b.isPartOfComposite) continue;
        const tp::ControlId id = tp::ControlPaths::find(b.effectivePath());
        // An unknown path is dropped before its device is asked for. An action on q and the left
        // arrow gives "Q/Left Arrow" for the keyboard.
        if (id == tp::kNoControl || tp::ControlPaths::device(id) != device) continue;
        if (!out.empty()) out += "/";
        out += controlLabel(b.effectivePath());
    }
    return out.empty() ? "-" : out;
}

std::string KeyHelp::tipsText(const ChairControl* chair, int chairId) {
    if (!chair) return {};
    auto withKeys = [chair](const char* tip) {
        return ChallengeLabel::withKeys(tip, [chair](int k) {
            // Labels come from this chair's own actions, keyboard bindings alone, rather than from
            // the stored remapping that ChallengeLabel::withKeys(text) uses.
            return bindingLabels(*chair->rebindableAction(k), tp::DeviceKind::Keyboard);
        });
    };
    const ChairTip& tip = chairTip(chairId);
    return "This chair gets up: " + withKeys(tip.getUp) + "\nUp the step: " + withKeys(tip.step);
}

std::string KeyHelp::helpText(const ChairControl* chair, const tp::InputAction* reset,
                              const std::string& challenges) {
    // Joins the labels of a run of key numbers: 0-3 are the legs forwards, 4-7 backwards, 8-9 the
    // abilities. It dereferences chair, so it may be called only inside the null check below.
    auto keys = [&](int first, int count, tp::DeviceKind device, const char* between) {
        std::string out;
        for (int k = first; k < first + count; ++k) {
            if (k > first) out += between;
            out += bindingLabels(*chair->rebindableAction(k), device);
        }
        return out;
    };
    std::string help;
    if (chair) {
        using tp::DeviceKind;
        help += "Legs forwards  " + keys(0, 4, DeviceKind::Keyboard, " ") + "    backwards  " +
                keys(4, 4, DeviceKind::Keyboard, " ") + "\n" + kLegOrder + "\n";
        help += "Abilities  " + keys(8, 2, DeviceKind::Keyboard, " ");
        if (reset) help += "    Reset  " + bindingLabels(*reset, DeviceKind::Keyboard);
        help += "    Look  Mouse / Right Stick\n";
        help += "Pad: forwards " + keys(0, 4, DeviceKind::Gamepad, " ") + ", backwards " +
                keys(4, 4, DeviceKind::Gamepad, ", ") + ", abilities " + keys(8, 2, DeviceKind::Gamepad, " ");
        if (reset) help += ", reset " + bindingLabels(*reset, DeviceKind::Gamepad);
        help += "\n";
    }
    // The console line and the challenges don't depend on a chair, so they show even before one
    // exists.
    help += "` or F1: console (chair 0-7 picks a chair, reset starts over)";
    if (!challenges.empty()) help += "\nTry: " + challenges;
    return help;
}

}  // namespace tetrapod
