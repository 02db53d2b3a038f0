/*
 * Runs the chair chooser overlay: it shows one chair display at a time on a turning stand and
 * hands the picked index to the player record and the level controller. Menu actions bound at
 * creation step through the displays, confirm or back out, and each step goes through show(),
 * which keeps the active display, the name and the counter in agreement. Objects listed as hidden
 * while open are switched off at the start and brought back on destruction. Both ways out go
 * through close(), after which further menu actions are ignored.
 */
#include "game/course/ChangeChairControl.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input_action.h"
#include "engine/ui/text.h"
#include "game/chair/ChairControl.h"
#include "game/chair/MobileUIContorller.h"
#include "game/course/LevelControl.h"
#include "game/menu/BGMControl.h"
#include "game/menu/PlayerDataControl.h"
#include "game/menu/Translation.h"
#include "game/publishing/AdEmpty.h"

namespace tetrapod {

ChangeChairControl::ChangeChairControl() = default;
ChangeChairControl::~ChangeChairControl() = default;

void ChangeChairControl::awake() {
    controls = std::make_unique<ChairControl>();
    auto& menu = controls->Menu;
    menu.right().onPerformed([this](const tp::InputCallbackContext&) { NextChair(); });
    menu.left().onPerformed([this](const tp::InputCallbackContext&) { PreviousChair(); });
    menu.Confirm().onPerformed([this](const tp::InputCallbackContext&) { SelectChair(); });
    menu.Back().onPerformed([this](const tp::InputCallbackContext&) { Cancel(); });
    // The in-level menu's own key (Escape, the gamepad's start) is off while
    // the chooser is up; here it backs out like Back, where a player reaches first.
    menu.StartMenu().onPerformed([this](const tp::InputCallbackContext&) { Cancel(); });
    // A name shown while the language changes is shown in the new language.
    languageListener_ = Translation::addListener([this] { refreshName(); });
    // The on-screen controls would show through the overlay and take its touches.
    if (MobileUIContorller* m = MobileUIContorller::Instance()) m->showGameUI(false);
}

void ChangeChairControl::onEnable() {
    if (controls) controls->Menu.Enable();
}

// Gives the on-screen controls back, undoing what awake() switched off.
void ChangeChairControl::onDisable() {
    if (controls) controls->Menu.Disable();
    if (MobileUIContorller* m = MobileUIContorller::Instance()) m->showGameUI(true);
}

// The language listener captures this component, so it has to be removed before the component
// goes; clearing the id marks it as released.
void ChangeChairControl::onDestroy() {
    if (languageListener_) Translation::removeListener(languageListener_);
    languageListener_ = 0;
    // Holds just the objects start() itself hid, so one that was already inactive before the
    // chooser opened stays inactive.
    for (const tp::Ref<tp::GameObject>& obj : hidden_)
        if (tp::GameObject* o = obj.get()) o->show();
    hidden_.clear();
    // A stand parented elsewhere would outlive this object, so it is destroyed explicitly; one
    // below this object goes with it.
    if (tp::GameObject* stand = StandRoot.get(); stand && !stand->isChildOf(&gameObject())) world().destroy(stand);
}

void ChangeChairControl::start() {
    for (const tp::Ref<tp::GameObject>& obj : hiddenWhileOpen)
        if (tp::GameObject* o = obj.get(); o && o->activeSelf()) {
            o->hide();
            hidden_.push_back(obj);
        }
    OpenChooseMenu();
}

// Opens on the stored chair. An index without a display falls back to 0, with 8 displays for
// instance -1 or 8; an empty display list also gives 0 but logs nothing.
void ChangeChairControl::OpenChooseMenu() {
    int chair = PlayerDataControl::playerdata.defaultchair;
    if (chair < 0 || chair >= chairCount()) {
        if (chairCount() > 0)
            tp::Log::error("ChangeChairControl: no display for chair " + std::to_string(chair) + ", showing chair 0");
        chair = 0;
    }
    turningdegree = kFirstDegree;
    show(chair);
}

// Does no range check of its own: callers pass an index already wrapped or clamped to the display
// list.
void ChangeChairControl::show(int chair) {
    currentChair = chair;
    for (int i = 0; i < chairCount(); ++i)
        if (tp::GameObject* d = ChairDisplay[size_t(i)].get()) d->setActive(i == chair);
    refreshName();
}

void ChangeChairControl::refreshName() {
    if (tp::Text* label = ChairNameText.get()) {
        // The name list may be shorter than the display list; a chair without a name gets an empty
        // label.
        const size_t i = size_t(currentChair);
        label->setText(i < ChairName.size() ? Translation::getstring(ChairName[i]) : std::string());
    }
    // Indices count from 0 but the player sees them from 1: index 2 of 8 displays reads "3 / 8".
    if (tp::Text* count = ChairCount.get())
        count->setText(std::to_string(currentChair + 1) + " / " + std::to_string(chairCount()));
}

void ChangeChairControl::update() {
    // Real time: the game is paused while the chooser is up.
    turningdegree += kTurnDegreesPerSecond * tp::Time::unscaledDeltaTime();
    // Wraps while keeping the remainder, so 361.5 becomes 1.5 and the stand turns on without a
    // jump.
    if (turningdegree > 360) turningdegree -= 360;
    if (tp::GameObject* stand = TurningStand.get())
        stand->transform().setLocalRotation(tp::Quat::euler({0, turningdegree, 0}));
}

void ChangeChairControl::NextChair() {
    if (closing_ || chairCount() == 0) return;
    playsound("low");
    show(currentChair + 1 >= chairCount() ? 0 : currentChair + 1);
    showNativeAd();
}

// From index 0 this wraps to the last display, 7 of 8. The empty-list check matters here, as the
// wrap would otherwise yield -1.
void ChangeChairControl::PreviousChair() {
    if (closing_ || chairCount() == 0) return;
    playsound("low");
    show(currentChair - 1 < 0 ? chairCount() - 1 : currentChair - 1);
    showNativeAd();
}

// The choice goes into the player record before the level controller is told to change the chair.
void ChangeChairControl::SelectChair() {
    if (closing_) return;
    playsound("high");
    selectedChair = currentChair;
    PlayerDataControl::playerdata.defaultchair = currentChair;  // not saved here
    close();
    if (LevelControl* lc = LevelControl::Instance.get()) lc->changeChair();
    else tp::Log::error("ChangeChairControl: no level controller to spawn chair " + std::to_string(selectedChair));
    showNativeAd();
}

// Leaves the player record untouched, so browsing without confirming does not change the default
// chair.
void ChangeChairControl::Cancel() {
    if (closing_) return;
    playsound("low");
    close();
    if (LevelControl* lc = LevelControl::Instance.get()) lc->chooserClosed();
}

// closing_ is never cleared, so a second confirm or cancel cannot close or notify the level
// controller twice. SelectChair() still uses this component after the call, so it relies on the
// destruction not taking effect immediately.
void ChangeChairControl::close() {
    closing_ = true;
    // Off at once: the rest of this frame's keys belong to whatever comes back.
    if (controls) controls->Menu.Disable();
    world().destroy(&gameObject());
}

void ChangeChairControl::showNativeAd() {
    if (AdEmpty* ad = AdEmpty::Instance) ad->ADShowNative(true);
}

void ChangeChairControl::playsound(const char* name) {
    if (BGMControl::Instance) BGMControl::Instance->playsound(name);
}

void ChangeChairControl::reflect(tp::TypeBuilder<ChangeChairControl>& t) {
    t.name("ChangeChairControl")
        .field("currentChair", &ChangeChairControl::currentChair)
        .field("selectedChair", &ChangeChairControl::selectedChair)
        .field("turningdegree", &ChangeChairControl::turningdegree)
        .method("NextChair", &ChangeChairControl::NextChair)
        .method("PreviousChair", &ChangeChairControl::PreviousChair)
        .method("SelectChair", &ChangeChairControl::SelectChair)
        .method("Cancel", &ChangeChairControl::Cancel)
        .method("OpenChooseMenu", &ChangeChairControl::OpenChooseMenu);
}

}  // namespace tetrapod
