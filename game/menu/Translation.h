#pragma once
// The translation service: the current language, look-ups by key in the text
// table, and the listeners told when the language changes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/menu/TranslationData.h"

namespace tetrapod {

class Translation {
public:
    static constexpr int32_t kEnglish = 0;
    static constexpr int32_t kTraditionalChinese = 1;
    static constexpr int32_t kSimplifiedChinese = 2;
    static constexpr int32_t kJapanese = 3;

    static inline std::unique_ptr<TranslationData> TD;  // built by setLanguageFirst
    static inline int32_t LanguageID = kEnglish;

    // The text of `textname` in the current language. Traditional Chinese and
    // Japanese are served in Simplified Chinese (the switch sticks). A key the
    // table lacks answers with the key itself, and an index outside 0..3 with
    // English; both are logged as errors of the caller.
    static std::string getstring(std::string_view textname);
    // English <-> Simplified Chinese, then every listener in registration order.
    static void ChangeLanguage();
    // Sets the language without notifying anybody and builds a fresh table. An
    // index outside 0..3 is logged and taken as English.
    static void setLanguageFirst(int32_t id);

    // onLanguageChange: returns an id for removeListener. Listeners added or
    // removed while the listeners run take effect at once (a removed one is
    // not called any more).
    static int addListener(std::function<void()> fn);
    static void removeListener(int id);
    static size_t listenerCount();

    // Back to the state of a fresh process (no table, English, no listeners).
    static void reset();
    // Resets the service when the current world ends (once per world).
    static void resetWhenWorldEnds();

private:
    struct Entry {
        int id;
        std::function<void()> fn;
    };
    static inline std::vector<Entry> onLanguageChange_;
    static inline int nextListener_ = 1;
};

}  // namespace tetrapod
