/*
 * Turns a list of translation keys into one label text and keeps it current. Waking finds the
 * label, registers with Translation and fills the label once; a later language change comes back
 * through the same refill. The listener captures the bare object pointer, so the registration has
 * to end before the object does, which is why both the destroy callback and the destructor drop
 * it.
 */
#include "game/menu/TextCode.h"

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "game/menu/Translation.h"

namespace tetrapod {

TextCode::~TextCode() { unregister(); }

void TextCode::awake() {
    text_ = gameObject().getComponent<tp::Text>();
    if (!text_) tp::Log::warning("TextCode on \"" + gameObject().name() + "\" has no text label");
    // Re-awaking (a copy of the object) must not leave a second listener behind.
    unregister();
    listener_ = Translation::addListener([this] { LanguageChange(); });
    LanguageChange();
}

void TextCode::onDestroy() { unregister(); }

// Id 0 means no registration, as Translation hands out ids from 1. Zeroing it makes a repeated
// call harmless, such as onDestroy followed by the destructor.
void TextCode::unregister() {
    if (listener_) Translation::removeListener(listener_);
    listener_ = 0;
}

void TextCode::LanguageChange() {
    std::string out;
    for (size_t i = 0; i < textname.size(); ++i) {
        if (i) out += '\n';
        out += Translation::getstring(textname[i]);
    }
    if (extratext) out += " " + tp::Application::version();
    settext(out);
}

void TextCode::settextname(const std::string& key) {
    if (textname.empty())
        textname.push_back(key);
    else
        textname[0] = key;
}

void TextCode::settext(const std::string& text) {
    if (text_) text_->setText(text);
}

void TextCode::reflect(tp::TypeBuilder<TextCode>& t) {
    t.property<std::string>(
         "textname",
         [](const TextCode& c) {
             std::string s;
             for (size_t i = 0; i < c.textname.size(); ++i) s += (i ? "," : "") + c.textname[i];
             return s;
         },
         [](TextCode& c, std::string v) {
             c.textname.clear();
             size_t start = 0;
             // "a,b" gives two keys. Because start may equal the length, "a," gives "a" and an
             // empty key; an empty string skips the loop and leaves no keys.
             while (!v.empty() && start <= v.size()) {
                 size_t end = v.find(',', start);
                 if (end == std::string::npos) end = v.size();
                 c.textname.push_back(v.substr(start, end - start));
                 start = end + 1;
             }
         })
        .field("extratext", &TextCode::extratext)
        .method("LanguageChange", &TextCode::LanguageChange)
        .method("settextname", &TextCode::settextname)
        .method("settext", &TextCode::settext);
}

}  // namespace tetrapod
