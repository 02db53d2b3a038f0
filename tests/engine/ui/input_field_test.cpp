// Text boxes: typed and composed CJK text, caret editing, limits, end of editing.
#include <SDL2/SDL.h>

#include <cstring>

#include "ui_fixture.h"

using namespace tp;
using uitest::UiFixture;

namespace {

struct FieldFixture : UiFixture {
    InputField* field = nullptr;
    Button* other = nullptr;
    std::vector<std::string> ended, changes;
    void SetUp() override {
        UiFixture::SetUp();
        GameObject* c = canvas();
        GameObject* f = box(c, "Name", {100, 100, 600, 80});
        f->addComponent<Image>();
        field = f->addComponent<InputField>();
        GameObject* label = box(f, "Text", {0, 0, 600, 80});
        field->textComponent = label->addComponent<Text>();
        GameObject* hint = box(f, "Placeholder", {0, 0, 600, 80});
        field->placeholder = hint->addComponent<Text>();
        field->onEndEdit.addListener([this](const std::string& t) { ended.push_back(t); });
        field->onValueChanged.addListener([this](const std::string& t) { changes.push_back(t); });
        other = button(c, "Other", {100, 400, 600, 80});
        frame();
    }
    // Selects the box and starts editing it, as Enter on a highlighted box does.
    void edit() {
        es().setSelectedGameObject(&field->gameObject());
        press("<Keyboard>/enter");
    }
    void typeSdl(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        ui->handleSdlEvent(e);
    }
};

}  // namespace

TEST_F(FieldFixture, TypesCjkTextEditsAtTheCaretAndEndsOnEnter) {
    edit();
    ASSERT_TRUE(field->isFocused());
    typeSdl("名字");
    typeSdl("abc");
    EXPECT_EQ(field->text(), "名字abc");
    EXPECT_EQ(field->caretPosition(), 5);
    press("<Keyboard>/backspace");
    EXPECT_EQ(field->text(), "名字ab");
    press("<Keyboard>/leftArrow");
    press("<Keyboard>/leftArrow");
    press("<Keyboard>/backspace");  // removes a whole CJK character
    EXPECT_EQ(field->text(), "名ab");
    press("<Keyboard>/home");
    press("<Keyboard>/delete");
    EXPECT_EQ(field->text(), "ab");
    frame();
    EXPECT_EQ(field->textComponent->text(), "ab");
    EXPECT_FALSE(field->placeholder->gameObject().activeSelf());
    EXPECT_TRUE(ended.empty());

    press("<Keyboard>/enter");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"ab"}));
    typeSdl("zz");  // not editing: ignored
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(changes.back(), "ab");
    auto ev = eventsOf("ui_text");
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.back()["text"], "ab");
    EXPECT_EQ(ev.back()["end"], true);
}

TEST_F(FieldFixture, LosingTheSelectionEndsEditing) {
    edit();
    typeSdl("Ann");
    press("<Keyboard>/downArrow");  // navigates away
    EXPECT_EQ(es().currentSelectedGameObject(), &other->gameObject());
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Ann"}));
}

TEST_F(FieldFixture, CharacterLimitCountsCharactersNotBytes) {
    field->characterLimit = 4;
    edit();
    typeSdl("椅子椅子椅子");
    EXPECT_EQ(field->text(), "椅子椅子");
    typeSdl("x");
    EXPECT_EQ(field->text(), "椅子椅子");
    field->setText("abcdefgh");
    EXPECT_EQ(field->text(), "abcd");
    // Control characters and broken bytes never reach the text.
    field->setText("");
    typeSdl("a\x01\xff");
    EXPECT_EQ(field->text(), "a\xEF\xBF\xBD");
}

TEST_F(FieldFixture, CompositionShowsAtTheCaretUntilCommitted) {
    edit();
    typeSdl("ab");
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    std::strcpy(e.edit.text, "ming");
    ui->handleSdlEvent(e);
    frame();
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(field->textComponent->text(), "abming");
    typeSdl("名");
    frame();
    EXPECT_EQ(field->textComponent->text(), "ab名");
}

// Selecting highlights the box; typing or submit starts editing, and the one
// submit after the typed text ends it once, with that text.
TEST_F(FieldFixture, ConsoleSelectTypeAndSubmitEndEditingOnceWithTheTypedText) {
    EXPECT_FALSE(console.execute("type hello"));  // nothing selected, nothing being edited
    struct Case {
        std::vector<const char*> lines;
        std::vector<std::string> ended;
    };
    const Case cases[] = {
        {{"select Canvas/Name", "type 名字abc", "submit"}, {"名字abc"}},
        {{"select Canvas/Name", "submit", "type 名字abc", "submit"}, {"名字abc"}},
        {{"select Canvas/Name", "submit", "submit"}, {""}},
        {{"select Canvas/Name", "type ab", "select none"}, {"ab"}},
    };
    for (const Case& c : cases) {
        field->setText("");
        ended.clear();
        for (const char* line : c.lines) ASSERT_TRUE(console.execute(line)) << line;
        EXPECT_EQ(ended, c.ended) << c.lines.size() << " lines ending " << c.lines.back();
        EXPECT_FALSE(field->isFocused());
        ASSERT_TRUE(console.execute("select none"));
    }
    ended.clear();
    ASSERT_TRUE(console.execute("select Canvas/Name"));
    EXPECT_FALSE(field->isFocused()) << "selecting alone does not start editing";
    EXPECT_FALSE(ui->keyboardCaptured()) << "a highlighted box leaves the keys to the game";
    EXPECT_TRUE(ended.empty());
}

TEST_F(FieldFixture, EditingKeysKeepTheirPlaceAmongTypedText) {
    edit();
    auto key = [this](SDL_Scancode sc) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = sc;
        ui->handleSdlEvent(e);
    };
    // One frame's platform events: "ab", backspace, "c", left, "x".
    typeSdl("ab");
    key(SDL_SCANCODE_BACKSPACE);
    typeSdl("c");
    key(SDL_SCANCODE_LEFT);
    typeSdl("x");
    EXPECT_EQ(field->text(), "axc");
    // The input layer then publishes the same keys as controls: not applied twice.
    press("<Keyboard>/backspace");
    press("<Keyboard>/leftArrow");
    EXPECT_EQ(field->text(), "axc");
    frame();
    // A control with no platform key behind it (a console press) edits.
    press("<Keyboard>/backspace");
    EXPECT_EQ(field->text(), "ac");
}

// Text longer than the box stays on one line, scrolls to keep the caret inside
// the box and is clipped to it; ended editing shows the start again.
TEST_F(FieldFixture, LongTextScrollsToTheCaretWithinTheBox) {
    edit();
    for (const char* part : {"这是一个非常长的", "名字用来测试输入框", " and then some", " latin text"}) typeSdl(part);
    frame();
    const RectTransform& box = *field->gameObject().getComponent<RectTransform>();
    UiRect r = box.screenRect();
    const TextLayout& l = field->textComponent->layout();
    ASSERT_GT(l.width, r.w);
    EXPECT_EQ(l.lineTops.size(), 1u);
    float caretX = l.caretPosition(size_t(field->caretPosition())).x;
    EXPECT_LE(caretX, r.right());
    EXPECT_GT(caretX, r.right() - 20);
    bool clipped = false;
    for (const UiDrawCommand& c : uiDrawList().commands)
        if (c.texture && c.clipW >= 0) clipped = clipped || (std::abs(c.clipX - r.x) <= 1 && std::abs(c.clipW - r.w) <= 1);
    EXPECT_TRUE(clipped);

    press("<Keyboard>/home");
    frame();
    EXPECT_GE(field->textComponent->layout().caretPosition(0).x, r.x);
    press("<Keyboard>/end");
    press("<Keyboard>/enter");
    frame();
    EXPECT_GE(field->textComponent->layout().caretPosition(0).x, r.x);
}
