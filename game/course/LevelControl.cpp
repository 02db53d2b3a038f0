/*
 * Runs a course scene as a small state machine: setnewLevel() resets the level and its run state,
 * startedtimer() starts the clock, update() advances it and endgame() freezes it. The in-level
 * menu works alongside this by switching the global time scale between 0 and 1 and turning the
 * chair's input off and on. The chair chooser takes over from the menu through ChangeChairM() and
 * hands control back through either changeChair() or chooserClosed(). Chair replacement goes
 * through setnewLevel() as well, so a new chair starts on a reset level with the clock at zero.
 */
#include "game/course/LevelControl.h"

#include <cmath>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input_action.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "game/chair/ChairControl.h"
#include "game/chair/MC_Control.h"
#include "game/chair/MobileUIContorller.h"
#include "game/course/AutosplitData.h"
#include "game/course/ChairData.h"
#include "game/course/Levels.h"
#include "game/menu/BGMControl.h"
#include "game/menu/PlayerDataControl.h"
#include "game/menu/SettingPanel.h"
#include "game/menu/Translation.h"
#include "game/net/LeaderBoard.h"
#include "game/publishing/AdEmpty.h"

namespace tetrapod {

namespace {
// Entry 0's text tint while the checkpoint entry cannot be used.
constexpr tp::UiColor kGreyed{0.5f, 0.5f, 0.5f, 0.5f};
constexpr tp::UiColor kWhite{1, 1, 1, 1};
// Past this the minutes no longer fit a 64-bit count; such a time is a fault.
constexpr double kLongestTime = 1e15;
constexpr float kNoticeSeconds = 2;

// Pads with leading zeros up to `width` and never truncates: 5 at width 2 gives "05", while 123 at
// width 2 stays "123".
std::string padded(uint64_t value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, size_t(width) - digits.size(), '0');
    return digits;
}

// A Text on the object itself wins over one found among its children.
tp::Text* textOf(tp::GameObject& obj) {
    if (auto* t = obj.getComponent<tp::Text>()) return t;
    return obj.getComponentInChildren<tp::Text>(true);
}

void setText(const tp::Ref<tp::Text>& label, const std::string& text) {
    if (tp::Text* t = label.get()) t->setText(text);
}

void select(tp::GameObject* obj) {
    if (tp::EventSystem* es = tp::EventSystem::current()) es->setSelectedGameObject(obj);
}
}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// ChairControl, and the unique_ptr holding it needs the complete type to delete it.
LevelControl::LevelControl() = default;
LevelControl::~LevelControl() = default;

// Peels off minutes, then seconds, and leaves a fraction below 1 for the milliseconds. For 65.5, m
// is 1 and 5.5 remains, s is 5 and 0.5 remains, which becomes 500, so the result is "01:05.500".
// NaN, infinity and negative values are turned into 0 first, because the unsigned casts below
// cannot take them.
std::string LevelControl::timetoString(double time) {
    if (!std::isfinite(time) || time < 0) time = 0;
    if (time > kLongestTime) time = kLongestTime;
    std::string out;
    if (time >= 60) {
        const double m = std::floor(time / 60);
        out += padded(uint64_t(m), 2) + ":";
        time -= 60 * m;
    } else {
        out += "00:";
    }
    if (time > 0) {
        const double s = std::floor(time);
        out += padded(uint64_t(s), 2) + ".";
        time -= s;
    } else {
        out += "00.";
    }
    out += padded(uint64_t(std::floor(time * 1000)), 3);
    return out;
}

// Creates the menu actions and binds them; switching them on is left to MenuEnable(), called from
// onEnable(). The callbacks capture `this`, and `controls` is owned by this object. Releasing the
// start key runs selectiondebug(), so a selection missing once the menu is up is restored then.
void LevelControl::awake() {
    Instance = this;
    level3flags = {};
    controls = std::make_unique<ChairControl>();
    auto& menu = controls->Menu;
    menu.StartMenu().onPerformed([this](const tp::InputCallbackContext&) { UITrigger(); });
    menu.StartMenu().onCancelled([this](const tp::InputCallbackContext&) { selectiondebug(); });
    menu.Back().onPerformed([this](const tp::InputCallbackContext&) { BacktoMenu(); });
    menu.left().onPerformed([this](const tp::InputCallbackContext&) { Left(); });
    menu.right().onPerformed([this](const tp::InputCallbackContext&) { Right(); });
    usersetting = PlayerDataControl::playerdata.usersetting;
}

void LevelControl::onEnable() { MenuEnable(); }
void LevelControl::onDisable() { MenuDisable(); }

void LevelControl::onDestroy() {
    // Clears the shared handle only if it still points here, so a controller whose awake() ran
    // later keeps its registration.
    if (Instance.get() == this) Instance.reset();
}

void LevelControl::start() {
    // A controller without the course's levels (a test of one part) sets nothing up.
    if (Levels.empty()) return;
    // Every course run starts with the starter chair; the record is not saved here.
    PlayerDataControl::playerdata.defaultchair = 0;
    int first = PlayerDataControl::selectedlevel;
    if (first < 0 || first >= static_cast<int>(Levels.size())) {
        tp::Log::error("LevelControl: no level " + std::to_string(first) + ", starting at level 0");
        first = 0;
    }
    setnewLevel(first);
    started = false;
    // A configured firstChair of 0 or more overrides the record; with -1 the run gets chair 0, the
    // value written to the record above.
    spawnChair(firstChair >= 0 ? firstChair : PlayerDataControl::playerdata.defaultchair);
    if (tp::GameObject* m = Menu.get()) m->hide();
}

// An unknown ID or an empty template is logged and leaves currentChair as it was. currentChair is
// assigned before the listeners are called, so they can already reach the new chair through the
// controller.
void LevelControl::spawnChair(int id) {
    if (id < 0 || id >= static_cast<int>(Chairs.size()) || !Chairs[size_t(id)]) {
        tp::Log::error("LevelControl: no chair template " + std::to_string(id));
        return;
    }
    tp::GameObject* chair = Chairs[size_t(id)](world(), nullptr);
    currentChair = chair;
    OnCurrentChairChange.call(chair);
}

// Resets everything that belongs to one run; start(), restart() and changeChair() all rely on it.
// An invalid number returns before any state changes, so the present level stays up. The time
// scale is not touched here: restart() and changeChair() bring it back to 1 themselves, in line
// with the "1X" label set below.
void LevelControl::setnewLevel(int lv) {
    if (lv < 0 || lv >= static_cast<int>(Levels.size()) || !Levels[size_t(lv)]) {
        tp::Log::error("LevelControl: no level " + std::to_string(lv));
        return;
    }
    level = lv;
    AutosplitData::set(AutosplitData::kLevelSetUp);
    for (auto& l : Levels)
        if (tp::GameObject* obj = l.get()) obj->hide();
    setText(LevelName, Translation::getstring("levels") + " " + std::to_string(lv + 1));
    tp::GameObject& shown = *Levels[size_t(lv)];
    // The level's objects are put back while it is still hidden, before show(). setup() comes
    // first because resetpos() needs the positions it takes.
    if (auto* parts = shown.getComponent<tetrapod::Levels>()) {
        parts->setup();
        parts->resetpos();
    }
    shown.show();
    started = false;
    ended = false;
    time = 0;
    savepointleft = 2;
    setText(Timer, "00:00.000");
    if (tp::GameObject* n = next.get()) n->hide();
    // A restart or a chair change after a finish takes the next button too.
    if (MobileUIContorller* m = MobileUIContorller::Instance()) m->showNextButton(false);
    LeaderBoard::Init("LB_Level_" + std::to_string(lv + 1));
    setText(speedlabel, "1X");
    speeduped = false;
}

void LevelControl::update() {
    if (realcountdown > 0) {
        // Unscaled time, because the countdown is started by opening the menu, which sets the time
        // scale to 0. When it drops below zero the menu's selection is checked once.
        realcountdown -= tp::Time::unscaledDeltaTime();
        if (realcountdown < 0) selectiondebug();
    }
    if (started && !ended) {
        // Scaled time, so a paused game adds nothing to the level time.
        time += tp::Time::deltaTime();
        setText(Timer, timetoString(time));
    }
}

// Level 2's targets report their stones during the step; each step starts clear.
void LevelControl::fixedUpdate() { level3flags = {}; }

// Finishes the level once all four flags are set within one physics step, since fixedUpdate()
// clears them. With 0, 1 and 2 reported, the call for 3 ends the level. The `ended` test keeps
// further reports from replaying the finish sound, which endgame() plays before its own check.
void LevelControl::setLevel3flags(int id) {
    if (id < 0 || id >= static_cast<int>(level3flags.size())) return;
    level3flags[size_t(id)] = true;
    for (bool f : level3flags)
        if (!f) return;
    if (!ended) endgame();
}

// Acts on the first call of a run only. Setting the scale to 1 ends a fast-forward from speedup(),
// which refuses to toggle from here until setnewLevel() clears `started`.
void LevelControl::startedtimer() {
    if (started) return;
    started = true;
    tp::Time::setTimeScale(1);
    setText(speedlabel, "");
}

void LevelControl::speedup() {
    if (started) return;
    if (speeduped) {
        tp::Time::setTimeScale(1);
        setText(speedlabel, "1X");
        speeduped = false;
    } else {
        tp::Time::setTimeScale(4);
        setText(speedlabel, "4X");
        speeduped = true;
    }
}

// The sound plays on every call, but the record, banner and unlock happen once per run. Setting
// `ended` also stops the clock in update() and makes the checkpoint entry unavailable.
void LevelControl::endgame() {
    playsound("end");
    if (ended) return;
    PlayerDataControl::updatetimerecord(time, level);
    ended = true;
    AutosplitData::set(AutosplitData::kFinished);
    FinishMessage(timetoString(time));
    if (tp::GameObject* n = next.get()) n->show();
    if (MobileUIContorller* m = MobileUIContorller::Instance()) m->showNextButton(true);
    if (AdEmpty* ad = AdEmpty::Instance) ad->ADShowChaPing();
    // The main menu turns this into the level unlock marks.
    tp::Prefs::setInt(kCurrentLevelKey, level + 1);
}

void LevelControl::nomoresaveptfx() {
    if (!nomoresavept) return;
    // The notice stays for a while, also in a paused game.
    tp::Ref<tp::GameObject> notice = nomoresavept(world(), UIparent.get());
    // The callback holds a handle instead of a raw pointer, so a notice destroyed before the delay
    // is over is simply skipped.
    wait(kNoticeSeconds, [notice] {
        if (tp::GameObject* n = notice.get()) n->world().destroy(n);
    }, tp::TimeKind::Real);
}

void LevelControl::FinishMessage(const std::string& message) {
    if (!Finish) return;
    tp::GameObject* banner = Finish(world(), UIparent.get());
    tp::GameObject* holder = banner ? banner->child(1) : nullptr;
    if (tp::Text* t = holder ? textOf(*holder) : nullptr) t->setText(message);
}

bool LevelControl::menuShowing() const {
    const tp::GameObject* m = Menu.get();
    return m && m->activeSelf();
}

// The seat parts sit two levels down, on the first child of the chair's first child; a missing
// link gives null.
ChairData* LevelControl::chairBody() const {
    tp::GameObject* chair = currentChair.get();
    tp::GameObject* rig = chair ? chair->child(0) : nullptr;
    tp::GameObject* seat = rig ? rig->child(0) : nullptr;
    return seat ? seat->getComponent<ChairData>() : nullptr;
}

MC_Control* LevelControl::chairController() const {
    tp::GameObject* chair = currentChair.get();
    tp::GameObject* rig = chair ? chair->child(0) : nullptr;
    tp::GameObject* seat = rig ? rig->child(0) : nullptr;
    return seat ? seat->getComponent<MC_Control>() : nullptr;
}

void LevelControl::chairInput(bool on) {
    if (MC_Control* c = chairController()) c->ControlTrigger(on);
}

void LevelControl::playsound(const char* name) {
    if (BGMControl::Instance) BGMControl::Instance->playsound(name);
}

// Toggles between play and the paused menu. The settings panel is hidden first; as Settings()
// hides the menu, a press while the panel is open leads back to the menu, still paused.
// toCheckPoint() and restart() call this to close the menu and resume.
void LevelControl::UITrigger() {
    playsound("low");
    if (tp::GameObject* s = settingmenu.get()) s->hide();
    showkey();
    if (menuShowing()) {
        tp::Time::setTimeScale(1);
        Menu->hide();
        chairInput(true);
        return;
    }
    tp::Time::setTimeScale(0);
    if (tp::GameObject* m = Menu.get()) m->show();
    prepareEntry0();
    chairInput(false);
    realcountdown = 0.05f;
}

// Decides whether the checkpoint entry can be used and selects a starting entry. savepointleft is
// 2 after a level reset, so 2 means no activation has been used and there is no checkpoint to
// return to; a finished level rules it out too. In those cases entry 1, if present, gets the
// selection.
void LevelControl::prepareEntry0() {
    if (selectitems.empty()) return;
    tp::Button* entry0 = selectitems[0].get();
    const bool unavailable = savepointleft == 2 || ended;
    if (entry0) {
        if (tp::Text* t = textOf(entry0->gameObject())) t->color = unavailable ? kGreyed : kWhite;
        entry0->setInteractable(!unavailable);
    }
    tp::Button* chosen = unavailable ? (selectitems.size() > 1 ? selectitems[1].get() : nullptr) : entry0;
    if (chosen) select(&chosen->gameObject());
}

// A selection lost while the menu is up (a click beside the entries) comes back.
void LevelControl::selectiondebug() {
    tp::EventSystem* es = tp::EventSystem::current();
    if (!es || es->currentSelectedGameObject() || !menuShowing()) return;
    // The previous selection is preferred; the default entry is chosen only if it cannot be
    // restored.
    if (!es->restoreSelection()) prepareEntry0();
}

void LevelControl::toCheckPoint() {
    if (ChairData* body = chairBody()) body->MovetoSavePoint();
    UITrigger();
    showNativeAd();
}

// The level is reset before the chair body, and UITrigger() comes last to close the menu and let
// time run again.
void LevelControl::restart() {
    setnewLevel(level);
    if (ChairData* body = chairBody()) body->resetstage();
    UITrigger();
    showNativeAd();
}

void LevelControl::showNativeAd() {
    if (AdEmpty* ad = AdEmpty::Instance) ad->ADShowNative(true);
}

void LevelControl::ChangeChairM() {
    playsound("high");
    // Without a chooser in the scene the menu stays as it is; one is enough.
    if (!ChangeChairMenu || ccmcurrent) return;
    ccmcurrent = ChangeChairMenu(world(), UIparent.get());
    if (tp::GameObject* m = Menu.get()) m->hide();
    // With the menu actions off, the start key cannot unpause the game beneath the chooser.
    // changeChair() and chooserClosed() turn them on again.
    MenuDisable();
    showNativeAd();
}

void LevelControl::Settings() {
    if (BGMControl::Instance) BGMControl::Instance->setpitch();
    tp::GameObject* panel = settingmenu.get();
    if (!panel) return;  // no settings panel in this scene yet
    if (tp::GameObject* m = Menu.get()) m->hide();
    panel->show();
    if (SettingPanel* sp = settingpanel.get()) {
        sp->SetupSetting();
        sp->showkey();
    }
    select(settingmenufirst.get());
}

void LevelControl::showkey() {
    if (SettingPanel* sp = settingpanel.get()) sp->showkey();
}

// Outside the panel the arrows are the game's, not the settings'.
void LevelControl::Left() {
    if (SettingPanel* sp = settingpanel.get(); sp && settingmenu && settingmenu->activeSelf()) sp->Left();
}

void LevelControl::Right() {
    if (SettingPanel* sp = settingpanel.get(); sp && settingmenu && settingmenu->activeSelf()) sp->Right();
}

void LevelControl::BacktoMenu() {
    if (BGMControl::Instance) BGMControl::Instance->setpitch();
    tp::GameObject* panel = settingmenu.get();
    if (!panel || !panel->activeSelf()) return;
    panel->hide();
    if (tp::GameObject* m = Menu.get()) m->show();
    prepareEntry0();
}

void LevelControl::toMainMenu() {
    if (BGMControl::Instance) BGMControl::Instance->setpitch();
    static constexpr const char* kMainScene = "Main";
    if (!world().hasScene(kMainScene)) return;  // the main menu is not part of this build yet
    // The time scale is global, so the pause would otherwise carry over into the main menu.
    tp::Time::setTimeScale(1);
    world().loadScene(kMainScene);
}

// Applies the chooser's pick, read from the record. If it equals `cci`, or has no template, the
// chair in play gets its input back and the run continues with its time kept. start() leaves `cci`
// at -1, so the first pick spawns a chair even when it matches the starting one.
void LevelControl::changeChair() {
    tp::Time::setTimeScale(1);
    ccmcurrent.reset();
    const int chosen = PlayerDataControl::playerdata.defaultchair;
    const bool known = chosen >= 0 && chosen < static_cast<int>(Chairs.size()) && Chairs[size_t(chosen)];
    if (chosen == cci || !known) {
        if (!known) tp::Log::error("LevelControl: no chair template " + std::to_string(chosen) + ", resuming");
        chairInput(true);
        MenuEnable();
        return;
    }
    tp::GameObject* old = currentChair.get();
    tp::GameObject* fresh = Chairs[size_t(chosen)](world(), nullptr);
    setnewLevel(level);
    // The old chair is removed at once, so it is already gone when the listeners receive the new
    // one.
    if (old) world().destroyImmediate(old);
    currentChair = fresh;
    OnCurrentChairChange.call(fresh);
    MenuEnable();
    cci = chosen;
}

// The time scale stays 0 and the chair's input stays off, as UITrigger() left them; closing the
// menu restores both.
void LevelControl::chooserClosed() {
    ccmcurrent.reset();
    if (tp::GameObject* m = Menu.get()) m->show();
    prepareEntry0();
    MenuEnable();
}

// Does nothing before awake() has created the actions.
void LevelControl::MenuEnable() {
    if (controls) controls->Menu.Enable();
}

void LevelControl::MenuDisable() {
    if (controls) controls->Menu.Disable();
}

void LevelControl::reflect(tp::TypeBuilder<LevelControl>& t) {
    t.name("LevelControl")
        .field("level", &LevelControl::level)
        .field("savepointleft", &LevelControl::savepointleft)
        .field("cci", &LevelControl::cci)
        .field("time", &LevelControl::time)
        .field("started", &LevelControl::started)
        .field("ended", &LevelControl::ended)
        .field("speeduped", &LevelControl::speeduped)
        .method("UITrigger", &LevelControl::UITrigger)
        .method("toCheckPoint", &LevelControl::toCheckPoint)
        .method("restart", &LevelControl::restart)
        .method("endgame", &LevelControl::endgame)
        .method("startedtimer", &LevelControl::startedtimer)
        .method("speedup", &LevelControl::speedup);
}

}  // namespace tetrapod
