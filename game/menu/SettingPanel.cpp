/*
 * Edits a working copy of the player's settings, taken once from the loaded record. The event
 * system's selection decides which row Left and Right change; the step alters the copy, redraws
 * that row and hands the whole copy back to the record. Every path that reads or writes the copy
 * for the player must therefore take it first. Key labels and rebinding bypass the copy and go
 * through KeyRebinding and the rebindKey callback.
 */
#include "game/menu/SettingPanel.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "game/chair/KeyRebinding.h"
#include "game/menu/BGMControl.h"
#include "game/menu/PlayerDataControl.h"
#include "game/menu/TextCode.h"
#include "game/menu/Translation.h"

namespace tetrapod {

namespace {
constexpr float kRefreshDelay = 0.05f;

// A tenth step kept on the tenths grid: adding 0.1f repeatedly drifts
// (2.0 - 15 * 0.1f is not 0.5), so the result is rounded to whole tenths.
float tenthStep(float v, int tenths) {
    // The step is added after scaling to tenths, so 2.0 with -1 becomes 19 / 10 = 1.9. A value off
    // the grid lands on it: 1.23 with +1 gives 13.3, rounded to 13, so 1.3.
    return float(std::round(double(v) * 10.0 + tenths) / 10.0);
}
}  // namespace

// Translation keys, not display texts; the index is the stored quality value.
const std::array<const char*, 4>& SettingPanel::Quality() {
    static const std::array<const char*, 4> keys{"low", "medium", "high", "highest"};
    return keys;
}

// Index 0 is "on" and 1 is "off", the reverse of a bool's own value, so callers must map true to
// 0.
const std::array<const char*, 2>& SettingPanel::AutoCentre_Y() {
    static const std::array<const char*, 2> keys{"on", "off"};
    return keys;
}

// Default stream formatting drops trailing zeros: 50 shows as "50", 52.5 as "52.5".
std::string SettingPanel::volumeText(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// One decimal is kept even for whole values, so 2 shows as "2.0" and matches the tenth steps.
std::string SettingPanel::sensitivityText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", double(v));
    return buf;
}

void SettingPanel::awake() { ensureCopy(); }

// A panel built hidden awakes only when first shown; whoever fills it first
// takes the copy then.
void SettingPanel::ensureCopy() {
    // The copy is taken a single time. Changes made to the stored settings elsewhere afterwards do
    // not reach this panel, and its next apply overwrites them.
    if (copied_) return;
    copied_ = true;
    // Must come before the read: otherwise the copy would hold a new record's defaults, and the
    // first step would store those over the player's settings.
    PlayerDataControl::ensureLoaded();
    usersetting = PlayerDataControl::playerdata.usersetting;
}

void SettingPanel::playsound(const char* name) {
    if (BGMControl::Instance) BGMControl::Instance->playsound(name);
}

void SettingPanel::setTranslated(int row, const char* key) {
    // The cast turns a negative row into a huge index, so this one test rejects both ends.
    if (size_t(row) >= theitems.size()) return;
    tp::Text* label = theitems[size_t(row)].get();
    if (!label) return;
    label->setText(Translation::getstring(key));
    // The label's TextCode keeps the key, so a language change re-translates it.
    if (auto* code = label->gameObject().getComponent<TextCode>()) code->settextname(key);
}

// Draws one row from the working copy. Rows with words go through setTranslated so they follow the
// language; rows with numbers set the text directly. A row without a label is skipped.
void SettingPanel::refreshRow(int row) {
    const UserSetting& us = usersetting;
    auto onOff = [](bool on) { return AutoCentre_Y()[on ? 0 : 1]; };
    auto number = [this, row](const std::string& text) {
        if (size_t(row) < theitems.size())
            if (tp::Text* label = theitems[size_t(row)].get()) label->setText(text);
    };
    switch (row) {
        case kFullScreen: setTranslated(row, onOff(us.fullscreen)); break;
        // The clamp protects only the array index and leaves the setting as it is: a quality of 7
        // would show "highest".
        case kQuality: setTranslated(row, Quality()[size_t(std::clamp(us.quality, 0, 3))]); break;
        case kMusicVolume: number(volumeText(us.musicvolume)); break;
        case kSoundVolume: number(volumeText(us.soundvolume)); break;
        case kAutoCentreY: setTranslated(row, onOff(us.isautocentrey)); break;
        case kSensitivity: number(sensitivityText(us.sensitivity)); break;
        case kInvertX: setTranslated(row, onOff(us.invertx)); break;
        case kInvertY: setTranslated(row, onOff(us.inverty)); break;
        default: break;
    }
}

void SettingPanel::SetupSetting() {
    ensureCopy();
    for (int row = 0; row < kRowCount; ++row) refreshRow(row);
    // Runs on real time: the course is paused while its panel is open.
    wait(kRefreshDelay, [this] { selectiondebug(); }, tp::TimeKind::Real);
}

// Finds the row by comparing the selected object with the row labels. Returns -1 when nothing is
// selected, there is no event system, or the selection is something else, such as a key button.
int SettingPanel::selectedRow() const {
    tp::EventSystem* es = tp::EventSystem::current();
    tp::GameObject* sel = es ? es->currentSelectedGameObject() : nullptr;
    if (!sel) return -1;
    for (size_t i = 0; i < settinglabels.size() && i < size_t(kRowCount); ++i)
        if (settinglabels[i].get() == sel) return int(i);
    return -1;
}

void SettingPanel::Left() { step(false); }
void SettingPanel::Right() { step(true); }

// Shared body of Left and Right. The on/off rows ignore the direction and flip either way; the
// others stop at their limits. `sound` is set only by a regular step, so pressing against a limit
// stays silent.
void SettingPanel::step(bool right) {
    // A step can arrive before awake; without the copy, apply would write default values over the
    // stored ones.
    ensureCopy();
    UserSetting& us = usersetting;
    const int row = selectedRow();
    bool sound = false;
    auto flip = [&](bool& v) {
        v = !v;
        sound = true;
    };
    // Bounds are compared exactly as written: a volume of 3 goes to 0 on Left,
    // 97 to 100 on Right, both silently.
    auto volume = [&](float& v) {
        if (right) {
            if (v <= 95) v += 5, sound = true;
            else v = 100;
        } else {
            if (v >= 5) v -= 5, sound = true;
            else v = 0;
        }
    };
    switch (row) {
        case kFullScreen: flip(us.fullscreen); break;
        case kAutoCentreY: flip(us.isautocentrey); break;
        case kInvertX: flip(us.invertx); break;
        case kInvertY: flip(us.inverty); break;
        case kQuality:
            // Quality stays within 0..3 and does not wrap round: Right at 3 changes nothing.
            if (right && us.quality < 3) ++us.quality, sound = true;
            if (!right && us.quality > 0) --us.quality, sound = true;
            break;
        case kMusicVolume: volume(us.musicvolume); break;
        case kSoundVolume: volume(us.soundvolume); break;
        case kSensitivity:
            if (right) {
                // The range is 0.5 to 3. From 2.9, Right steps to 3.0 with a sound; from 2.95 or
                // from 3 it sets 3 silently. Left mirrors this at 0.6 and 0.5.
                if (us.sensitivity <= 2.9f) us.sensitivity = tenthStep(us.sensitivity, 1), sound = true;
                else us.sensitivity = 3;
            } else {
                if (us.sensitivity >= 0.6f) us.sensitivity = tenthStep(us.sensitivity, -1), sound = true;
                else us.sensitivity = 0.5f;
            }
            break;
        default: break;
    }
    if (sound) playsound("high");
    // Redrawn even without a sound, because a silent snap to a limit also changes the value.
    if (row >= 0) refreshRow(row);
    // Also with the selection elsewhere: the unchanged values are applied and saved.
    apply();
}

// Passes the whole copy, not just the changed row, so the copy must have been taken before this
// runs.
void SettingPanel::apply() { PlayerDataControl::playerdata.applyUserSetting(usersetting); }

void SettingPanel::stepRow(int row, bool right) {
    if (row < 0 || size_t(row) >= settinglabels.size()) return;
    // The selection has to move first, since step reads its row from there. Without an event
    // system step finds no row and merely applies the unchanged values.
    if (tp::EventSystem* es = tp::EventSystem::current()) es->setSelectedGameObject(settinglabels[size_t(row)].get());
    step(right);
}

void SettingPanel::showkey() {
    for (int key = 0; key < kKeyCount && size_t(key) < remapkeys.size(); ++key) {
        // An empty label leaves the text already on the button in place.
        std::string label = KeyRebinding::keyLabel(key);
        if (label.empty()) continue;
        if (tp::Text* t = remapkeys[size_t(key)].get()) t->setText(label);
    }
}

void SettingPanel::keyrebind(int key) {
    if (key < 0 || key >= kKeyCount) {
        tp::Log::error("SettingPanel: no rebindable key " + std::to_string(key));
        return;
    }
    // The rebinding itself is done by whoever set the callback; while it is empty, a valid key
    // does nothing.
    if (rebindKey) rebindKey(key);
}

// Selects the current object afresh, or the panel's first entry when nothing is selected. The
// object is read before the selection is cleared, as it could not be recovered afterwards. If it
// is inactive in the hierarchy, the selection stays empty.
void SettingPanel::selectiondebug() {
    tp::EventSystem* es = tp::EventSystem::current();
    if (!es) return;
    tp::GameObject* now = es->currentSelectedGameObject();
    if (!now) now = settingmenufirst.get();
    es->clearSelection();
    if (now && now->activeInHierarchy()) es->setSelectedGameObject(now);
}

void SettingPanel::reflect(tp::TypeBuilder<SettingPanel>& t) {
    // The setting values come from the panel's working copy, not from the stored record;
    // selectedRow is worked out anew at each read.
    t.name("SettingPanel")
        .property<bool>("fullscreen", [](const SettingPanel& p) { return p.usersetting.fullscreen; }, nullptr)
        .property<int>("quality", [](const SettingPanel& p) { return int(p.usersetting.quality); }, nullptr)
        .property<float>("musicvolume", [](const SettingPanel& p) { return p.usersetting.musicvolume; }, nullptr)
        .property<float>("soundvolume", [](const SettingPanel& p) { return p.usersetting.soundvolume; }, nullptr)
        .property<bool>("isautocentrey", [](const SettingPanel& p) { return p.usersetting.isautocentrey; }, nullptr)
        .property<float>("sensitivity", [](const SettingPanel& p) { return p.usersetting.sensitivity; }, nullptr)
        .property<bool>("invertx", [](const SettingPanel& p) { return p.usersetting.invertx; }, nullptr)
        .property<bool>("inverty", [](const SettingPanel& p) { return p.usersetting.inverty; }, nullptr)
        .property<int>("selectedRow", [](const SettingPanel& p) { return p.selectedRow(); }, nullptr)
        .method("Left", &SettingPanel::Left)
        .method("Right", &SettingPanel::Right)
        .method("SetupSetting", &SettingPanel::SetupSetting)
        .method("showkey", &SettingPanel::showkey)
        .method("keyrebind", &SettingPanel::keyrebind)
        .method("selectiondebug", &SettingPanel::selectiondebug);
}

}  // namespace tetrapod
