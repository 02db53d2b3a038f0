/*
 * Holds the edited text, the caret and any text still being composed, and mirrors them into a
 * label once per frame. Edits change the text and caret first and then report through one shared
 * path, so listeners see the finished state. The caret counts characters and stays between 0 and
 * the text's length; it is turned into a byte offset just before the string is touched. The event
 * system's focused field is kept in step with this object's own flag, so starting an edit here
 * ends one elsewhere.
 */
#include "engine/ui/input_field.h"

#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/utf8.h"

namespace tp {

namespace {
// Cuts `s` to at most `limit` characters (0: no limit).
std::string cut(std::string s, int limit) {
    // The limit counts characters while resize counts bytes: a limit of 2 on three 3-byte
    // characters keeps 6 bytes.
    if (limit > 0) s.resize(utf8::offset(s, size_t(limit)));
    return s;
}
// Valid UTF-8 only: malformed bytes become U+FFFD so the text stays displayable.
std::string clean(std::string_view in, bool dropControls) {
    std::string out;
    for (size_t i = 0; i < in.size();) {
        uint32_t cp = utf8::next(in, i);
        if (dropControls && (cp < 0x20 || cp == 0x7F)) continue;
        utf8::append(out, cp);
    }
    return out;
}
}  // namespace

// An assigned textComponent wins; otherwise the first direct child with a Text is used. The
// placeholder is passed over, since lateUpdate would overwrite its hint with the typed text. Null
// when there is neither.
Text* InputField::label() const {
    if (Text* t = textComponent.get()) return t;
    for (size_t i = 0; i < gameObject().childCount(); ++i)
        if (auto* t = gameObject().child(i)->getComponent<Text>()) {
            if (placeholder.get() == t) continue;
            return t;
        }
    return nullptr;
}

void InputField::setTextWithoutNotify(std::string t) {
    text_ = cut(clean(t, false), characterLimit);
    // A shorter text pulls the caret back to its end.
    caret_ = std::min(caret_, int(utf8::length(text_)));
}

// Compares the stored results, after cleaning and cutting: with a limit of 3, setting "abcd" over
// "abc" notifies nobody.
void InputField::setText(std::string t) {
    std::string before = text_;
    setTextWithoutNotify(std::move(t));
    if (text_ != before) changed();
}

void InputField::changed() {
    if (EventStream::active()) EventStream::emit("ui_text", {{"path", gameObject().path()}, {"text", text_}});
    onValueChanged.invoke(text_);
}

void InputField::activateInputField() {
    if (focused_ || !isInteractable()) return;
    focused_ = true;
    caret_ = int(utf8::length(text_));
    if (UiSystem* ui = UiSystem::of(gameObject().world())) {
        InputField* other = ui->eventSystem().focusedField();
        // The other field finishes, running its onEndEdit, before this one is registered as
        // focused.
        if (other && other != this) other->deactivateInputField();
        ui->eventSystem().setFocusedField(this);
    }
}

// The flag is cleared before any listener runs, so a listener that calls this again returns at
// once and onEndEdit runs once per edit. Text still being composed is dropped, not inserted.
void InputField::deactivateInputField() {
    if (!focused_) return;
    focused_ = false;
    composition_.clear();
    if (UiSystem* ui = UiSystem::of(gameObject().world()))
        if (ui->eventSystem().focusedField() == this) ui->eventSystem().setFocusedField(nullptr);
    if (EventStream::active())
        EventStream::emit("ui_text", {{"path", gameObject().path()}, {"text", text_}, {"end", true}});
    onEndEdit.invoke(text_);
}

void InputField::setCaretPosition(int pos) { caret_ = std::clamp(pos, 0, int(utf8::length(text_))); }

bool InputField::insertText(std::string_view in) {
    std::string add = clean(in, true);
    if (add.empty()) return false;
    if (characterLimit > 0) {
        int room = characterLimit - int(utf8::length(text_));
        // Has to return here, because cut reads a limit of 0 as unlimited. With a limit of 5 and
        // "abc" present, typing "wxyz" inserts "wx" and moves the caret by 2.
        if (room <= 0) return false;
        add = cut(add, room);
    }
    size_t at = utf8::offset(text_, size_t(caret_));
    text_.insert(at, add);
    caret_ += int(utf8::length(add));
    composition_.clear();
    changed();
    return true;
}

void InputField::backspace() {
    if (caret_ <= 0) return;
    // Both ends are character boundaries, so a multi-byte character is removed whole.
    size_t from = utf8::offset(text_, size_t(caret_ - 1)), to = utf8::offset(text_, size_t(caret_));
    text_.erase(from, to - from);
    --caret_;
    changed();
}

void InputField::deleteForward() {
    if (caret_ >= int(utf8::length(text_))) return;
    size_t from = utf8::offset(text_, size_t(caret_)), to = utf8::offset(text_, size_t(caret_ + 1));
    text_.erase(from, to - from);
    changed();
}

void InputField::moveCaret(int delta) { setCaretPosition(caret_ + delta); }

void InputField::onSubmit() {
    if (focused_) deactivateInputField();
    else activateInputField();
}

// Left and right count as handled even when the caret is already at an end; up and down are not
// handled.
bool InputField::onMove(MoveDirection d) {
    if (!focused_) return false;
    if (d == MoveDirection::Left) moveCaret(-1);
    else if (d == MoveDirection::Right) moveCaret(1);
    else return false;
    return true;
}

void InputField::onPointerRelease(UiVec2, bool inside) {
    if (inside) activateInputField();
}

void InputField::selectedChanged(bool selected) {
    // Selecting only highlights the box (keys still navigate the menu); submit
    // or a click starts editing, so one submit after typing ends it once.
    if (!selected) deactivateInputField();
}

// The whole parent chain is checked, so a destroy queued on an ancestor also ends editing
// silently. A plain disable reaches the last line and does run onEndEdit.
void InputField::onDisable() {
    Selectable::onDisable();
    // Being destroyed (or the world going away): the listeners' objects may be
    // gone already, so editing ends without telling them.
    for (GameObject* o = &gameObject(); o; o = o->parent())
        if (o->destroyQueued()) {
            if (focused_) {
                focused_ = false;
                composition_.clear();
                if (UiSystem* ui = UiSystem::of(gameObject().world()))
                    if (ui->eventSystem().focusedField() == this) ui->eventSystem().setFocusedField(nullptr);
            }
            return;
        }
    deactivateInputField();
}

void InputField::lateUpdate() {
    if (Text* t = label()) {
        // One line: long text scrolls to keep the caret in the box (which clips it).
        t->wrap = false;
        t->keepInView = focused_ ? caret_ + int(utf8::length(composition_)) : -1;
        if (composition_.empty()) {
            if (t->text() != text_) t->setText(text_);
        } else {
            // Composed text goes into a copy, leaving text_ alone. For "ab" with the caret at 1
            // and "xy" being composed, the label shows "axyb" and keeps position 3 in view.
            std::string shown = text_;
            shown.insert(utf8::offset(shown, size_t(caret_)), composition_);
            t->setText(std::move(shown));
        }
    }
    if (Graphic* p = placeholder.get()) {
        bool show = text_.empty() && composition_.empty();
        if (p->gameObject().activeSelf() != show) p->gameObject().setActive(show);
    }
}

void InputField::reflect(TypeBuilder<InputField>& t) {
    // Text set this way goes through setText, so the limit and the listeners apply; isFocused is
    // read-only.
    t.base<Selectable>()
        .property<std::string>("text", [](const InputField& f) { return f.text(); },
                               [](InputField& f, std::string s) { f.setText(std::move(s)); })
        .field("characterLimit", &InputField::characterLimit)
        .property<bool>("isFocused", [](const InputField& f) { return f.isFocused(); }, nullptr);
}

}  // namespace tp
