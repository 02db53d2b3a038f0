/*
 * Turns touches on the on-screen buttons into calls on the current chair's controller. pointerDown
 * and pointerUp count the presses on each button in held_, and only a change from 0 to 1 or from 1
 * to 0 goes on to MobileButtonPerformed or MobileButtonRelease. SwitchMode, showGameUI(false),
 * update and onDisable empty counts through releaseHeld, so the controller is not left with a
 * button down. OnChairChange drops the counts and looks up the new controller; while there is
 * none, presses go nowhere.
 */
#include "game/chair/MobileUIContorller.h"

#include "engine/core/application.h"
#include "engine/ui/text.h"
#include "game/chair/MC_Control.h"
#include "game/course/LevelControl.h"

namespace tetrapod {

namespace {
void setShown(const tp::Ref<tp::GameObject>& obj, bool on) {
    if (tp::GameObject* o = obj.get()) o->setActive(on);
}
}  // namespace

bool MobileUIContorller::wanted() { return touchControlsAsked || tp::Application::isMobilePlatform(); }

// Clears the flag first, so the latest call alone decides and an earlier request does not linger.
void MobileUIContorller::parseOptions(const std::vector<std::string>& extra) {
    touchControlsAsked = false;
    for (const std::string& a : extra)
        if (a == "--touch-controls") touchControlsAsked = true;
}

void MobileUIContorller::awake() { instance = this; }

void MobileUIContorller::start() {
    if (LevelControl* lc = levelControl.get()) {
        // The callback captures this, so onDestroy must remove it by the stored id; 0 stands for
        // no listener.
        chairListener_ = lc->OnCurrentChairChange.add([this](tp::GameObject* chair) { OnChairChange(chair); });
        // The level controller may have announced its first chair already.
        if (!MC_Control && lc->currentChair) OnChairChange(lc->currentChair.get());
    }
    setShown(Forward, true);
    setShown(backward, false);
    if (GameUI && !wanted()) GameUI->hide();
}

// The chair's input went off (the in-level menu opened) while a button was
// held: let go of it, as the keys' actions let go of theirs.
void MobileUIContorller::update() {
    // The member MC_Control hides the class of the same name here, hence the qualified type.
    tetrapod::MC_Control* c = MC_Control.get();
    if (c && !c->ControlisOn) releaseHeld(0, kButtonCount);
}

void MobileUIContorller::onDisable() { releaseHeld(0, kButtonCount); }

void MobileUIContorller::onDestroy() {
    if (LevelControl* lc = levelControl.get(); lc && chairListener_) lc->OnCurrentChairChange.remove(chairListener_);
    chairListener_ = 0;
    // Clears the pointer only if it is still ours: a second controller that woke later has already
    // replaced it.
    if (instance.get() == this) instance.reset();
}

void MobileUIContorller::OnChairChange(tp::GameObject* chair) {
    // What the old chair held went with it.
    held_ = {};
    MC_Control = chair ? chair->getComponentInChildren<tetrapod::MC_Control>() : nullptr;
}

void MobileUIContorller::MobileButtonPerformed(int n) {
    if (tetrapod::MC_Control* c = MC_Control.get()) c->MobileButtonPerformed(n);
}

void MobileUIContorller::MobileButtonRelease(int n) {
    if (tetrapod::MC_Control* c = MC_Control.get()) c->MobileButtonRelease(n);
}

void MobileUIContorller::SetSavePoint() {
    if (tetrapod::MC_Control* c = MC_Control.get()) c->SetSavePoint();
}

// Buttons 0 to 3 belong to the Forward panel and 4 to 7 to the backward one; 8 and 9 stay held
// across a switch. The caption names the panel now showing. With neither panel active nothing
// happens.
void MobileUIContorller::SwitchMode() {
    tp::GameObject* f = Forward.get();
    tp::GameObject* b = backward.get();
    if (f && f->activeSelf()) {
        releaseHeld(0, 4);
        f->hide();
        if (b) b->show();
        if (tp::Text* t = switchButton.get()) t->setText(kBackwardCaption);
    } else if (b && b->activeSelf()) {
        releaseHeld(4, 8);
        b->hide();
        if (f) f->show();
        if (tp::Text* t = switchButton.get()) t->setText(kForwardCaption);
    }
}

void MobileUIContorller::showGameUI(bool on) {
    if (!on) releaseHeld(0, kButtonCount);
    setShown(GameUI, on && wanted());
}

void MobileUIContorller::showSaveButton(bool on) {
    if (tp::GameObject* s = saveButton.get(); s && s->activeSelf() != on) s->setActive(on);
}

void MobileUIContorller::showNextButton(bool on) { setShown(nextButton, on); }

void MobileUIContorller::pointerDown(int n) {
    tetrapod::MC_Control* c = MC_Control.get();
    if (!c || !c->ControlisOn) return;
    // Tested before the range check, which would reject -1. It is not counted in held_, so its
    // pointerUp does nothing.
    if (n == kSaveButton) {
        SetSavePoint();
        return;
    }
    if (n < 0 || n >= kButtonCount) return;
    if (held_[size_t(n)]++ == 0) MobileButtonPerformed(n);
}

void MobileUIContorller::pointerUp(int n) {
    // A finger may lift after releaseHeld or a chair change already zeroed the count. Going to -1
    // would make the next press miss the 0 that triggers it.
    if (n < 0 || n >= kButtonCount || held_[size_t(n)] == 0) return;
    if (--held_[size_t(n)] == 0) MobileButtonRelease(n);
}

void MobileUIContorller::releaseHeld(int first, int last) {
    for (int n = first; n < last; ++n)
        if (held_[size_t(n)] > 0) {
            // Zeroed whatever the number of fingers, so the controller gets one release and the
            // later pointerUp calls are ignored.
            held_[size_t(n)] = 0;
            MobileButtonRelease(n);
        }
}

void MobileUIContorller::reflect(tp::TypeBuilder<MobileUIContorller>& t) {
    t.name("MobileUIContorller")
        .method("MobileButtonPerformed", &MobileUIContorller::MobileButtonPerformed)
        .method("MobileButtonRelease", &MobileUIContorller::MobileButtonRelease)
        .method("SetSavePoint", &MobileUIContorller::SetSavePoint)
        .method("SwitchMode", &MobileUIContorller::SwitchMode);
}

}  // namespace tetrapod
