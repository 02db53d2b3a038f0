#pragma once
// A one-line text box. Selecting it highlights it; submitting on it (Enter,
// the gamepad's south button) or clicking it starts editing: typed text
// (including composed CJK input) goes in at the caret; Enter, Escape or losing
// the selection ends editing and runs onEndEdit with the text.

#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace tp {

class InputField : public Selectable {
public:
    Ref<Text> textComponent;  // shows the text (empty: a Text on a child)
    Ref<Graphic> placeholder; // shown while the text is empty
    int characterLimit = 0;   // in characters; 0: unlimited

    const std::string& text() const { return text_; }
    // Sets the text (cut to the limit); onValueChanged when it changed.
    void setText(std::string t);
    void setTextWithoutNotify(std::string t);

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    bool isFocused() const { return focused_; }
    void activateInputField();
    // Ends editing; runs onEndEdit when it was editing.
    void deactivateInputField();

    // Editing, in characters (not bytes).
    int caretPosition() const { return caret_; }
    void setCaretPosition(int pos);
    // Inserts at the caret as typing would (respects the limit; drops control
    // characters). False when nothing fitted.
    bool insertText(std::string_view utf8);
    void backspace();
    void deleteForward();
    void moveCaret(int delta);
    // Text being composed by an input method, shown at the caret but not yet part of text().
    const std::string& compositionText() const { return composition_; }
    void setCompositionText(std::string t) { composition_ = std::move(t); }

    void onSubmit() override;
    bool onMove(MoveDirection d) override;
    void onPointerRelease(UiVec2, bool inside) override;
    void selectedChanged(bool selected) override;
    void onDisable() override;
    void lateUpdate() override;  // keeps the label and placeholder in step

    Text* label() const;
    static void reflect(TypeBuilder<InputField>& t);

private:
    void changed();
    std::string text_;
    std::string composition_;
    int caret_ = 0;
    bool focused_ = false;
};

}  // namespace tp
