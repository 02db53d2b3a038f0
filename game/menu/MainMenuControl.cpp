/*
 * Drives the main menu: one panel of `menupanels` is shown at a time, and setPanel() is the switch
 * that also fills the panel, moves the selection and calls the publishing hooks. awake() loads the
 * player record and binds the menu input before start() reads that record and picks the display
 * chair. Button handlers change PlayerDataControl's shared record or load another scene. Settings
 * are edited in a working copy inside the settings panel and reach the record through
 * applyUserSetting(), on going back or on a language change.
 */
#include "game/menu/MainMenuControl.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input_action.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/chair/ChairControl.h"
#include "game/course/AutosplitData.h"
#include "game/course/LevelControl.h"
#include "game/menu/BGMControl.h"
#include "game/menu/PlayerDataControl.h"
#include "game/menu/SettingPanel.h"
#include "game/menu/Translation.h"

namespace tetrapod {

namespace {
constexpr float kRefreshDelay = 0.05f;
// Congratulates the player on unlocking a new level. It is passed on as it stands, not looked up
// through Translation.
constexpr const char* kChestRewardText = "恭喜你解锁新关卡";
constexpr float kChestDelay = 0.5f;
}  // namespace

MainMenuControl::MainMenuControl() = default;
// Defined here, where ChairControl is a complete type, because deleting the object held by
// `controls` needs its full definition.
MainMenuControl::~MainMenuControl() = default;

std::string MainMenuControl::timetoString(double time) { return LevelControl::timetoString(time); }

// Stays silent when no player exists, so the menu also works without BGMControl.
void MainMenuControl::playsound(const char* name) {
    if (BGMControl::Instance) BGMControl::Instance->playsound(name);
}

void MainMenuControl::awake() {
    Instance = this;
    PlayerDataControl::ensureLoaded();
    controls = std::make_unique<ChairControl>();
    // The callbacks capture `this`; `controls` is owned by this object, so it must not be handed
    // to anything that outlives the menu.
    controls->Menu.left().onPerformed([this](const tp::InputCallbackContext&) { Left(); });
    controls->Menu.right().onPerformed([this](const tp::InputCallbackContext&) { Right(); });
    controls->Menu.Back().onPerformed([this](const tp::InputCallbackContext&) { BackToMain(); });
    unlockMarks();
}

// Each level's mark is a preference whose key is the level number as text: a stored 2 makes sure
// "0", "1" and "2" are set to 1. With nothing stored, level 0 is still marked. Marks already set
// are not written again.
void MainMenuControl::unlockMarks() {
    int n = tp::Prefs::getInt(LevelControl::kCurrentLevelKey, 0);
    // The course writes at most the level after its last; a damaged store must
    // not mark levels that do not exist (or loop for ever).
    if (n < 0 || n > kCourseLevels) {
        tp::Log::error("MainMenuControl: stored currentLevel " + std::to_string(n) + " is out of range 0.." +
                       std::to_string(kCourseLevels));
        n = std::clamp(n, 0, kCourseLevels);
    }
    for (int i = 0; i <= n; ++i)
        if (tp::Prefs::getInt(std::to_string(i), 0) != 1) tp::Prefs::setInt(std::to_string(i), 1);
}

void MainMenuControl::onEnable() {
    // `controls` is created in awake(), so it may still be null when this is called.
    if (controls) controls->Menu.Enable();
}

void MainMenuControl::onDisable() {
    if (controls) controls->Menu.Disable();
}

void MainMenuControl::onDestroy() {
    // awake() overwrites Instance without asking, so a newer menu may already be registered; its
    // entry must survive this one's end.
    if (Instance.get() == this) Instance.reset();
}

void MainMenuControl::start() {
    if (SettingPanel* sp = settingpanel.get()) sp->working();
    // Everything is hidden first, so at most one chair shows whatever the scene left visible.
    for (auto& c : DisplayChair)
        if (tp::GameObject* obj = c.get()) obj->hide();
    if (!DisplayChair.empty()) {
        shownChair = tp::Random::range(0, int(DisplayChair.size()));
        if (tp::GameObject* obj = DisplayChair[size_t(shownChair)].get()) obj->show();
    }
    PlayerDataControl::setupforPlayerSetting();
    // Without the room scene the button is disabled, its label faded to 0.4 and the hint shown in
    // its place. MultiPlayer() repeats the test because it can be called without the button.
    const bool rooms = world().hasScene(kRoomScene);
    if (tp::Button* b = multiplayerButton.get()) {
        b->setInteractable(rooms);
        if (tp::GameObject* t = b->gameObject().find("Text"))
            if (auto* label = t->getComponent<tp::Text>()) label->color.a = rooms ? 1.0f : 0.4f;
    }
    if (tp::GameObject* hint = multiplayerHint.get()) rooms ? hint->hide() : hint->show();
    // The panel shown first gets its entry selected; the refresh redraws it.
    if (tp::EventSystem* es = tp::EventSystem::current(); es && !es->currentSelectedGameObject())
        if (size_t(currentPanel) < firstselected.size()) es->setSelectedGameObject(firstselected[size_t(currentPanel)].get());
    // Runs a moment after start() and reselects whatever is selected by then, not necessarily the
    // entry chosen above.
    invoke("selectiondebug", kRefreshDelay, [this] { selectiondebug(); });
    AutosplitData::set(0);
}

void MainMenuControl::setPanel(int id) {
    // Checked before anything is hidden, so a bad id or an empty panel slot leaves the current
    // panel on screen.
    if (id < 0 || size_t(id) >= menupanels.size() || !menupanels[size_t(id)]) {
        tp::Log::error("MainMenuControl: no menu panel " + std::to_string(id));
        return;
    }
    for (auto& p : menupanels)
        if (tp::GameObject* obj = p.get()) obj->hide();
    menupanels[size_t(id)]->show();
    currentPanel = id;
    if (tp::EventSystem* es = tp::EventSystem::current()) {
        // Cleared even when this panel has no entry in `firstselected`; otherwise the selection
        // would stay on an object of the hidden panel.
        es->clearSelection();
        if (size_t(id) < firstselected.size()) es->setSelectedGameObject(firstselected[size_t(id)].get());
    }
    if (id == kLevelPanel) fillLevelPanel();
    if (id == kNamePanel) {
        const std::string& name = PlayerDataControl::playerdata.playername;
        // A default name leaves the box as it is (its placeholder shows).
        if (tp::InputField* box = nametext.get(); box && name != Translation::getstring("unnamed"))
            box->setTextWithoutNotify(name);
    }
    if (id == kSettingsPanel) SetupSetting();
    // The publishing hooks are optional, so each is tested before it is called.
    if (publishing.ADShowNative) publishing.ADShowNative(1);
    // Arms the raised pitch for the next "low", such as the first press of the reset button.
    if (BGMControl::Instance) BGMControl::Instance->setpitch();
}

void MainMenuControl::fillLevelPanel() {
    if (publishing.AddChestPanelReward) publishing.AddChestPanelReward(ADButtons, kChestRewardText);
    if (publishing.ShowChestPanel) publishing.ShowChestPanel(kChestDelay);
    // `levelsbesttime` is indexed without a check and must hold at least kCourseLevels entries;
    // the label list may be shorter.
    const auto& best = PlayerDataControl::playerdata.levelsbesttime;
    double sum = 0;
    for (int level = 0; level < kCourseLevels; ++level) {
        const float t = best[size_t(level)];
        // A time of 0 means no record and shows as blank. It adds nothing to the total either:
        // 62.5, 0 and 40 give 102.5, the sum of the recorded levels only.
        if (size_t(level) < timetext.size())
            if (tp::Text* label = timetext[size_t(level)].get()) label->setText(t != 0 ? timetoString(t) : "");
        sum += t;
    }
    if (tp::Text* total = btttext.get())
        total->setText(sum != 0 ? Translation::getstring("besttotaltime") + ": " + timetoString(sum) : "");
    // This also cancels a half-finished reset: ResetButton() reads its step from this label, so
    // reopening the panel starts the confirmation over.
    if (tp::Text* reset = resetrecordtext.get()) reset->setText(Translation::getstring("resetallrecord"));
}

void MainMenuControl::BackToMain() {
    if (currentPanel == 0) return;
    // Typing a name, Escape ends the editing first; the box keeps the panel.
    if (tp::InputField* box = nametext.get(); box && box->isFocused()) return;
    // setPanel() does not save, so the edited settings are applied here before the panel is left.
    if (currentPanel == kSettingsPanel) saveusersetting();
    setPanel(0);
}

void MainMenuControl::setLevel(int level) {
    if (level < 0 || level >= kCourseLevels) {
        tp::Log::error("MainMenuControl: no course level " + std::to_string(level));
        return;
    }
    // Set before the load is requested, so the choice is in place by the time the course scene
    // starts.
    PlayerDataControl::selectedlevel = level;
    world().loadScene(kCourseScene);
    playsound("high");
}

void MainMenuControl::MultiPlayer() {
    if (!world().hasScene(kRoomScene)) return;  // shown disabled until the room exists
    playsound("high");
    world().loadScene(kRoomScene);
}

void MainMenuControl::changeplayername(const std::string& name) {
    // An empty entry stores the translated default name, the same text setPanel() compares with to
    // leave the name box on its placeholder.
    PlayerDataControl::playerdata.playername = name.empty() ? Translation::getstring("unnamed") : name;
    PlayerDataControl::Save();
}

void MainMenuControl::saveusersetting() {
    // Without a settings panel there is no working copy, and the record stays as it is.
    if (SettingPanel* sp = settingpanel.get()) PlayerDataControl::playerdata.applyUserSetting(sp->working());
}

void MainMenuControl::ChangeLanguage() {
    Translation::ChangeLanguage();
    const int id = Translation::LanguageID;
    // Japanese gets a fallback list of its own; every other language shares `forothers`.
    if (thefont) thefont->setFallbackFonts(id == Translation::kJapanese ? forJapanese : forothers);
    if (SettingPanel* sp = settingpanel.get()) {
        // The working copy needs the new id as well, or leaving the settings panel would write the
        // old language back. Other edits pending in that copy are applied along with it.
        sp->working().languageid = id;
        PlayerDataControl::playerdata.applyUserSetting(sp->working());
    } else {
        // A full copy with one field changed, so the remaining settings go back unaltered.
        UserSetting us = PlayerDataControl::playerdata.usersetting;
        us.languageid = id;
        PlayerDataControl::playerdata.applyUserSetting(us);
    }
    playsound("high");
}

void MainMenuControl::ResetButton() {
    tp::Text* label = resetrecordtext.get();
    if (!label) return;
    // The confirmation state is the label's own text.
    const std::string& now = label->text();
    // Three presses erase the records: the first shows "really", the second "sure", the third
    // wipes and shows "done". A press on "done" matches no branch and does nothing until the level
    // panel is filled again. The translations of these keys must differ within a language, since
    // the text alone tells the steps apart.
    if (now == Translation::getstring("resetallrecord")) {
        label->setText(Translation::getstring("really"));
        playsound("low");
    } else if (now == Translation::getstring("really")) {
        label->setText(Translation::getstring("sure"));
        playsound("low");
    } else if (now == Translation::getstring("sure")) {
        playsound("high");
        auto& best = PlayerDataControl::playerdata.levelsbesttime;
        for (int level = 0; level < kCourseLevels; ++level) {
            // 0 is the value fillLevelPanel() treats as no record, so the labels stay blank on the
            // next visit too.
            best[size_t(level)] = 0;
            if (size_t(level) < timetext.size())
                if (tp::Text* t = timetext[size_t(level)].get()) t->setText("");
        }
        // One save after the loop covers all the cleared levels.
        PlayerDataControl::Save();
        if (tp::Text* total = btttext.get()) total->setText("");
        label->setText(Translation::getstring("done"));
    }
}

void MainMenuControl::QuitGame() {
    playsound("high");
    tp::Application::quit();
}

void MainMenuControl::smallsupport() { playsound("high"); }

void MainMenuControl::openLink(int index) {
    // The click sounds even when the index has no link, so the button still responds.
    playsound("high");
    if (index < 0 || size_t(index) >= links.size() || links[size_t(index)].empty()) return;
    // Only web addresses are opened, and never through a shell (Application::openURL).
    tp::Application::openURL(links[size_t(index)]);
}

// These numbers are fixed positions in `links`; reordering that list sends the buttons to the
// wrong pages.
void MainMenuControl::socialpage() { openLink(0); }
void MainMenuControl::videochannel() { openLink(1); }
void MainMenuControl::donationpage() { openLink(2); }
void MainMenuControl::leaderboardpage() { openLink(3); }

void MainMenuControl::Left() {
    // The input action fires on whichever panel is open, so it is passed on only while the
    // settings panel shows.
    if (SettingPanel* sp = settingpanel.get(); sp && currentPanel == kSettingsPanel) sp->Left();
}

void MainMenuControl::Right() {
    if (SettingPanel* sp = settingpanel.get(); sp && currentPanel == kSettingsPanel) sp->Right();
}

void MainMenuControl::SetupSetting() {
    if (SettingPanel* sp = settingpanel.get()) sp->SetupSetting();
}

void MainMenuControl::selectiondebug() {
    tp::EventSystem* es = tp::EventSystem::current();
    if (!es) return;
    tp::GameObject* now = es->currentSelectedGameObject();
    // Clearing first makes the next call a real change of selection rather than a repeat of the
    // same object. An object hidden in the meantime is not selected again.
    es->clearSelection();
    if (now && now->activeInHierarchy()) es->setSelectedGameObject(now);
}

void MainMenuControl::reflect(tp::TypeBuilder<MainMenuControl>& t) {
    // The quoted names are independent of the C++ identifiers: renaming a member does not change
    // the name it is registered under.
    t.name("MainMenuControl")
        .field("currentPanel", &MainMenuControl::currentPanel)
        .field("shownChair", &MainMenuControl::shownChair)
        .method("setPanel", &MainMenuControl::setPanel)
        .method("setLevel", &MainMenuControl::setLevel)
        .method("changeplayername", &MainMenuControl::changeplayername)
        .method("saveusersetting", &MainMenuControl::saveusersetting)
        .method("ChangeLanguage", &MainMenuControl::ChangeLanguage)
        .method("ResetButton", &MainMenuControl::ResetButton)
        .method("QuitGame", &MainMenuControl::QuitGame)
        .method("smallsupport", &MainMenuControl::smallsupport)
        .method("MultiPlayer", &MainMenuControl::MultiPlayer)
        .method("BackToMain", &MainMenuControl::BackToMain)
        .method("socialpage", &MainMenuControl::socialpage)
        .method("videochannel", &MainMenuControl::videochannel)
        .method("donationpage", &MainMenuControl::donationpage)
        .method("leaderboardpage", &MainMenuControl::leaderboardpage)
        .method("otherlink", &MainMenuControl::otherlink)
        .method("clearAchievement", &MainMenuControl::clearAchievement)
        .method("AddOddRecord", &MainMenuControl::AddOddRecord)
        .method("Left", &MainMenuControl::Left)
        .method("Right", &MainMenuControl::Right)
        .method("SetupSetting", &MainMenuControl::SetupSetting)
        .method("selectiondebug", &MainMenuControl::selectiondebug);
}

}  // namespace tetrapod
