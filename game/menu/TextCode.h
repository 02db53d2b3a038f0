#pragma once
// Fills the text label on its object from translation keys, when created and
// again at every language change.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace tp {
class Text;
}

namespace tetrapod {

class TextCode : public tp::Component {
public:
    std::vector<std::string> textname;  // scene: keys, joined by line breaks
    bool extratext = false;             // scene: append " " and the version text

    ~TextCode() override;

    void awake() override;
    void onDestroy() override;

    // Refills the label from the keys.
    void LanguageChange();
    // Replaces key 0; the caller refills the label.
    void settextname(const std::string& key);
    // Puts a text into the label as it is.
    void settext(const std::string& text);

    tp::Text* label() const { return text_; }

    static void reflect(tp::TypeBuilder<TextCode>& t);

private:
    void unregister();

    tp::Text* text_ = nullptr;
    int listener_ = 0;
};

}  // namespace tetrapod
