/*
 * Decides whether the chest may show, picks the panel for the screen's orientation and gives it
 * its reward. A request passes refused() and then present(), which shows the panel and records the
 * once-only mark and the cooldown that later calls to refused() read. start() takes the host's ad
 * switch before scheduling the automatic show. After that, host messages can change the switch or
 * hide the panel last presented.
 */
#include "game/publishing/AdModuleManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/android/android_module.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/publishing/ADButton.h"
#include "game/publishing/ChestPanel.h"

namespace tetrapod::ZRWV::AdModule {

namespace {

const char* boolText(bool b) { return b ? "True" : "False"; }

// A decimal number of seconds as the host sends it ("1.5", " 2 "); nothing
// else, and nothing that is not finite.
bool parseSeconds(const std::string& text, float& out) {
    // from_chars skips neither spaces nor a leading plus, so both are stripped by hand.
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(*first))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(last[-1]))) --last;
    if (first < last && *first == '+') ++first;
    float value = 0;
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    // Requiring `end` to reach `last` rejects trailing text: "1.5s" stops at the s, and "1e3"
    // stops at the e because the format is fixed. `out` is left untouched on failure.
    if (ec != std::errc() || end != last || first == last || !std::isfinite(value)) return false;
    out = value;
    return true;
}

}  // namespace

AdModuleManager& AdModuleManager::Instance() {
    // The new component's awake() sets `instance`, which the return below relies on. A current
    // world must exist.
    if (!instance) {
        tp::World* w = tp::World::current();
        tp::GameObject* obj = w->createObject(kObjectName);
        obj->addComponent<AdModuleManager>();
    }
    return *instance;
}

AdModuleManager::~AdModuleManager() {
    // A duplicate removed by awake() also ends here, and must not clear the pointer to the manager
    // that stays.
    if (instance == this) instance = nullptr;
}

void AdModuleManager::awake() {
    // The first manager wins. A later one takes its whole object with it, not just the component.
    if (instance && instance != this) {
        world().destroy(&gameObject());
        return;
    }
    instance = this;
    tp::hostMessages(world()).allow("AdModuleManager", "SetEnableAD");
    tp::hostMessages(world()).allow("AdModuleManager", "HideChestPanel");
}

void AdModuleManager::start() {
    // A duplicate given up in awake() must neither read the host nor schedule a chest.
    if (instance != this) return;
    if (tp::AndroidBridge::hostPresent()) {
        // A field that cannot be read leaves EnableAD as it was, true by default.
        if (auto value = tp::AndroidBridge::boolField("EnableAD")) {
            EnableAD = *value;
            tp::Log::info(std::string("获取 EnableAD:") + boolText(EnableAD));
        } else {
            tp::Log::error("the host's EnableAD field could not be read");
        }
    }
    tp::Log::info(std::string("EnableAD : ") + boolText(EnableAD));
    // This calls the overload without a delay, so the rules are judged after the 3 seconds, and a
    // SetEnableAD arriving meanwhile counts.
    if (showChestOnGameStart) invoke("ShowChestPanel", 3, [this] { ShowChestPanel(); });
}

void AdModuleManager::fixedUpdate() {
    // The timer may end slightly below zero; refused() only tests for above zero.
    if (chestCDTimer > 0) chestCDTimer -= tp::Time::deltaTime();
}

int AdModuleManager::ScreenOrientation() const {
    if (!tp::AndroidBridge::hostPresent()) return debugScreenOrientation;
    // Numbered as the phone's player numbers them: portrait 1, landscape 3 and 4, automatic 5.
    switch (tp::Screen::orientation()) {
        case tp::ScreenOrientation::Portrait: return kPortrait;
        case tp::ScreenOrientation::LandscapeLeft: return 3;
        case tp::ScreenOrientation::LandscapeRight: return 4;
        case tp::ScreenOrientation::AutoRotation: return 5;
    }
    return 3;
}

ChestPanel* AdModuleManager::panelForOrientation() const {
    // Any value but portrait gives the landscape panel, including 5 for automatic rotation and the
    // debug default 0.
    return ScreenOrientation() == kPortrait ? chestPanel_V.get() : chestPanel_H.get();
}

bool AdModuleManager::refused() const {
    // EnableAD blocks the chest only when activeByEnableAD is set.
    if (activeByEnableAD && !EnableAD) return true;
    if (showChestOnlyOnce && tp::Prefs::getInt(kShownKey) == 1) return true;
    if (showChestHaveCD && chestCDTimer > 0) return true;
    return false;
}

void AdModuleManager::present() {
    ChestPanel* panel = panelForOrientation();
    // Set even when empty, so a later HideChestPanel acts on this choice and not on an earlier
    // panel.
    currentChestPanel = panel;
    // A bare manager has no panel: nothing was shown, so nothing is marked.
    if (!panel) return;
    panel->gameObject().show();
    if (showChestOnlyOnce) tp::Prefs::setInt(kShownKey, 1);
    if (showChestHaveCD) chestCDTimer = showChestCD;
}

void AdModuleManager::ShowChestPanel() {
    if (refused()) return;
    present();
}

void AdModuleManager::ShowChestPanel(float delayTime) {
    // The rules are judged at the call, not when the delay ends; present() sets the mark and the
    // cooldown only after the wait.
    if (refused()) return;
    wait(delayTime, [this] { present(); });
}

void AdModuleManager::AddChestPanelReward(std::function<void()> action, const std::string& rewardText) {
    ChestPanel* panel = panelForOrientation();
    if (!panel) return;
    // Replaces any earlier reward of that panel.
    panel->videoRewardAction = std::move(action);
    panel->rewardString = rewardText;
}

void AdModuleManager::AddChestPanelReward(const std::vector<ADButton*>& buttons, const std::string& rewardText) {
    // Held as references because a button may be gone by the time the chest opens.
    std::vector<tp::Ref<ADButton>> locks(buttons.begin(), buttons.end());
    AddChestPanelReward(
        [locks] {
            for (auto& ref : locks) {
                ADButton* b = ref.get();
                // With three buttons of which the first is already hidden, this chest unlocks the
                // second and the next chest the third. Once none is left, nothing happens.
                if (!b || !b->gameObject().activeSelf()) continue;
                if (!b->key.empty()) tp::Prefs::setInt(b->key, 1);
                b->gameObject().hide();
                return;
            }
        },
        rewardText);
}

void AdModuleManager::HideChestPanel(const std::string& para) {
    float seconds = 0;
    if (!parseSeconds(para, seconds)) {
        tp::Log::error("HideChestPanel: '" + para.substr(0, 40) + "' is not a number of seconds");
        seconds = 0;
    }
    // The panel is fixed now, so a different one presented during the wait is not hidden by this
    // message.
    tp::Ref<ChestPanel> panel = currentChestPanel;
    auto hide = [panel] {
        if (ChestPanel* p = panel.get()) p->gameObject().hide();
    };
    // Zero, negative and unreadable times all hide at once.
    if (seconds <= 0) hide();
    else wait(seconds, hide);
}

void AdModuleManager::SetEnableAD(const std::string& value) {
    std::string lower = value;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // "True" and "TRUE" switch ads on; any other text, including "1" or an empty one, switches
    // them off.
    EnableAD = lower == "true";
}

void AdModuleManager::reflect(tp::TypeBuilder<AdModuleManager>& t) {
    using M = AdModuleManager;
    // ShowChestPanel is overloaded, so each cast selects one version, and the delayed one is
    // registered under its own name.
    t.field("showChestOnGameStart", &M::showChestOnGameStart)
        .field("showChestOnlyOnce", &M::showChestOnlyOnce)
        .field("showChestHaveCD", &M::showChestHaveCD)
        .field("showChestCD", &M::showChestCD)
        .field("activeByEnableAD", &M::activeByEnableAD)
        .field("debugAdTag", &M::debugAdTag)
        .field("debugScreenOrientation", &M::debugScreenOrientation)
        .field("EnableAD", &M::EnableAD)
        .field("chestCDTimer", &M::chestCDTimer)
        .method("ShowChestPanel", static_cast<void (M::*)()>(&M::ShowChestPanel))
        .method("ShowChestPanelAfter", static_cast<void (M::*)(float)>(&M::ShowChestPanel))
        .method("HideChestPanel", &M::HideChestPanel)
        .method("SetEnableAD", &M::SetEnableAD);
}

}  // namespace tetrapod::ZRWV::AdModule
