#pragma once
// The first scene's component: loads the player record, completes its key
// bindings, then either waits for the first language choice or goes on to
// the main menu at once.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/font.h"

namespace tetrapod {

class LanguageSelection : public tp::Component {
public:
    static constexpr const char* kNextScene = "Main";

    // Scene values; the defaults are the shared interface font, its two
    // fallback lists and the action set's default binding texts.
    std::shared_ptr<tp::Font> thefont = tp::Font::defaultFont();
    std::vector<tp::FontFaceRef> forothers = tp::Font::defaultFallbacks();
    std::vector<tp::FontFaceRef> forJapanese = tp::Font::japaneseFallbacks();
    std::vector<std::string> keybindtexts;

    LanguageSelection();

    void awake() override;

    // A language button: stores the choice, saves and opens the main menu.
    void setLanguage(int id);

    // The fallback list for a language index (Japanese or everything else).
    const std::vector<tp::FontFaceRef>& fallbacksFor(int languageid) const;

    bool waitingForChoice() const { return waiting_; }

    static void reflect(tp::TypeBuilder<LanguageSelection>& t);

private:
    void completeRemapping();

    bool waiting_ = false;
};

}  // namespace tetrapod
