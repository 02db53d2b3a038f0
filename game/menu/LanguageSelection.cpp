/*
 * Prepares the player record at startup and leads on to the next scene. awake loads the record and
 * fills in its bindings, then either applies the stored language and moves on, or sets waiting_
 * and stops. In the second case setLanguage finishes the job: it stores the choice, saves and
 * loads the same scene.
 */
#include "game/menu/LanguageSelection.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/chair/ChairControl.h"
#include "game/menu/PlayerDataControl.h"
#include "game/menu/Translation.h"

namespace tetrapod {

LanguageSelection::LanguageSelection() : keybindtexts(ChairControl::defaultRemapping()) {}

void LanguageSelection::awake() {
    // Nothing else may read the record before this.
    PlayerDataControl::Load();
    // Runs before the language check, so the bindings are complete on both paths.
    completeRemapping();

    PlayerData& pd = PlayerDataControl::playerdata;
    if (!pd.languageselected) {
        waiting_ = true;
        return;
    }
    waiting_ = false;
    Translation::setLanguageFirst(pd.usersetting.languageid);
    if (thefont && pd.usersetting.languageid == Translation::kJapanese) thefont->setFallbackFonts(forJapanese);
    gameObject().world().loadScene(kNextScene);
}

// An absent binding list is created from the default texts and saved at once. A short list is only
// extended in memory: with 7 entries, indexes 7 to 9 are added.
void LanguageSelection::completeRemapping() {
    auto& r = PlayerDataControl::playerdata.remapping;
    if (keybindtexts.size() != size_t(PlayerData::kRemapCount))
        tp::Log::error("LanguageSelection: " + std::to_string(keybindtexts.size()) +
                       " default binding texts instead of 10; the rest keep the default binding");
    // Falls back to an empty text, which stands for the default binding, when keybindtexts is too
    // short for the index.
    auto defaultText = [this](size_t i) { return i < keybindtexts.size() ? keybindtexts[i] : std::string(); };
    if (!r) {
        r.emplace(size_t(PlayerData::kRemapCount));
        for (size_t i = 0; i < r->size(); ++i) (*r)[i] = defaultText(i);
        PlayerDataControl::Save();
        return;
    }
    // Missing entries only; a stored override (or a stored empty text) stays.
    for (size_t i = r->size(); i < size_t(PlayerData::kRemapCount); ++i) r->push_back(defaultText(i));
}

void LanguageSelection::setLanguage(int id) {
    if (id < 0 || id >= TranslationData::kLanguageCount) {
        // A bad button value must not store a language the game cannot serve.
        tp::Log::error("LanguageSelection: language index " + std::to_string(id) + " is out of range");
        return;
    }
    PlayerData& pd = PlayerDataControl::playerdata;
    pd.usersetting.languageid = id;
    Translation::setLanguageFirst(id);
    if (thefont) thefont->setFallbackFonts(fallbacksFor(id));
    // From the next start on, awake takes the stored language and no longer waits.
    pd.languageselected = true;
    pd.usersetting.invertx = true;  // the first choice also turns on horizontal camera inversion
    // Only the untouched default name is replaced. The lookup comes after setLanguageFirst so that
    // it follows the new choice.
    if (pd.playername == "unnamed") pd.playername = Translation::getstring("unnamed");
    PlayerDataControl::Save();
    waiting_ = false;
    gameObject().world().loadScene(kNextScene);
}

const std::vector<tp::FontFaceRef>& LanguageSelection::fallbacksFor(int languageid) const {
    return languageid == Translation::kJapanese ? forJapanese : forothers;
}

void LanguageSelection::reflect(tp::TypeBuilder<LanguageSelection>& t) {
    t.method("setLanguage", &LanguageSelection::setLanguage)
        .property<bool>("waitingForChoice", [](const LanguageSelection& s) { return s.waitingForChoice(); }, nullptr)
        .property<int>("LanguageID", [](const LanguageSelection&) { return int(Translation::LanguageID); },
                       [](LanguageSelection&, int v) { Translation::setLanguageFirst(v); });
}

}  // namespace tetrapod
