/*
 * Answers text look-ups for the current language and tells listeners when that language flips. The
 * table, the language index and the listener list are static, so the whole process shares them
 * until the world ends. setLanguageFirst prepares them silently, while ChangeLanguage stores the
 * new index before it calls anybody, so listeners that call getstring already get the new texts.
 */
#include "game/menu/Translation.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tetrapod {

std::string Translation::getstring(std::string_view textname) {
    // Written back to the shared index, so index 1 or 3 becomes 2 for later callers too.
    if (LanguageID == kTraditionalChinese || LanguageID == kJapanese) LanguageID = kSimplifiedChinese;
    if (!TD) {
        // Scenes opened without the language screen (tools, tests) still read
        // real texts rather than keys.
        tp::Log::warning("Translation: no text table yet; building one");
        TD = std::make_unique<TranslationData>();
    }
    const TranslationData::Texts* texts = TD->field(textname);
    if (!texts) {
        tp::Log::error("Translation: unknown text key \"" + std::string(textname) + "\"");
        return std::string(textname);
    }
    // The correction stays local: LanguageID keeps its bad value, so the next look-up logs the
    // error again.
    int32_t lang = LanguageID;
    if (lang < 0 || lang >= TranslationData::kLanguageCount) {
        tp::Log::error("Translation: language index " + std::to_string(lang) + " is out of range; using English");
        lang = kEnglish;
    }
    return (*texts)[static_cast<size_t>(lang)];
}

void Translation::ChangeLanguage() {
    LanguageID = LanguageID == kEnglish ? kSimplifiedChinese : kEnglish;
    tp::Log::info("Translation: language " + std::to_string(LanguageID));
    // A listener may add or remove entries, which would invalidate iterators over the vector. The
    // ids are therefore copied first and each entry is looked up afresh. A listener added during
    // the round is not among the copied ids and first hears the next change.
    std::vector<int> ids;
    ids.reserve(onLanguageChange_.size());
    for (const auto& e : onLanguageChange_) ids.push_back(e.id);
    for (int id : ids) {
        auto it = std::find_if(onLanguageChange_.begin(), onLanguageChange_.end(),
                               [id](const Entry& e) { return e.id == id; });
        if (it == onLanguageChange_.end()) continue;  // removed by an earlier listener
        auto fn = it->fn;  // the listener may remove itself while it runs
        fn();
    }
}

void Translation::setLanguageFirst(int32_t id) {
    resetWhenWorldEnds();
    if (id < 0 || id >= TranslationData::kLanguageCount) {
        tp::Log::error("Translation: language index " + std::to_string(id) + " is out of range; using English");
        id = kEnglish;
    }
    LanguageID = id;
    TD = std::make_unique<TranslationData>();
}

int Translation::addListener(std::function<void()> fn) {
    int id = nextListener_++;
    onLanguageChange_.push_back({id, std::move(fn)});
    return id;
}

void Translation::removeListener(int id) {
    std::erase_if(onLanguageChange_, [id](const Entry& e) { return e.id == id; });
}

size_t Translation::listenerCount() { return onLanguageChange_.size(); }

void Translation::resetWhenWorldEnds() {
    // The table and the listeners belong to the world that set the language.
    if (tp::World* w = tp::World::current()) w->atEnd(&LanguageID, [] { reset(); });
}

// The id counter is left running, so an id kept from before the reset cannot match a listener
// added afterwards.
void Translation::reset() {
    TD.reset();
    LanguageID = kEnglish;
    onLanguageChange_.clear();
}

}  // namespace tetrapod
