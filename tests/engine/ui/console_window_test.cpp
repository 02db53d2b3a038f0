// The in-game console window: toggled by its keys, runs typed lines through the
// automation console and shows their replies.
#include <SDL2/SDL.h>

#include <cstring>

#include "ui_fixture.h"

using namespace tp;
using uitest::UiFixture;

TEST_F(UiFixture, ConsoleWindowOpensRunsALineAndShowsTheReply) {
    ConsoleWindow* w = ui->consoleWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isOpen());
    press("<Keyboard>/backquote");
    EXPECT_TRUE(w->isOpen());
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "`echo hi");  // the opening key's own character is dropped
    ui->handleSdlEvent(e);
    EXPECT_EQ(w->inputLine(), "echo hi");
    press("<Keyboard>/enter");
    EXPECT_EQ(w->inputLine(), "");
    EXPECT_TRUE(eventsOf("command").empty());  // runs at the end of the frame
    frame();
    ASSERT_GE(w->output().size(), 2u);
    EXPECT_EQ(w->output()[0], "> echo hi");
    EXPECT_EQ(w->output()[1], "hi");
    EXPECT_EQ(eventsOf("command").size(), 1u);

    // A bad line answers with its error; history recalls the last line.
    std::strcpy(e.text.text, "nosuchcommand");
    ui->handleSdlEvent(e);
    press("<Keyboard>/enter");
    frame();
    EXPECT_EQ(w->output().back().rfind("error:", 0), 0u);
    press("<Keyboard>/upArrow");
    EXPECT_EQ(w->inputLine(), "nosuchcommand");

    EXPECT_FALSE(uiDrawList().commands.empty());
    press("<Keyboard>/f1");
    EXPECT_FALSE(w->isOpen());
}

TEST_F(UiFixture, OpenConsoleWindowKeepsKeysFromTheWidgets) {
    GameObject* c = canvas();
    int clicks = 0;
    Button* b = button(c, "B", {0, 0, 100, 100}, &clicks);
    frame();
    es().setSelectedGameObject(&b->gameObject());
    press("<Keyboard>/backquote");
    press("<Keyboard>/enter");
    EXPECT_EQ(clicks, 0);
    press("<Keyboard>/backquote");
    press("<Keyboard>/enter");
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, ConsoleWindowCanAdvanceFrames) {
    console.setFrameRunner([this] { world.runFrame(1.0f / 60); });
    press("<Keyboard>/f1");
    ui->consoleWindow()->typeText("frames 3");
    press("<Keyboard>/enter");
    uint64_t before = world.time().frameCount;
    frame();
    EXPECT_EQ(world.time().frameCount, before + 4);
    EXPECT_TRUE(ui->consoleWindow()->isOpen());
}

namespace {
SDL_Event keyDown(SDL_Scancode sc) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    return e;
}
SDL_Event typed(const char* s) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, s);
    return e;
}
}  // namespace

// The platform's order for one key: key press, its typed character, then (later
// in the frame) its control event.
TEST_F(UiFixture, ConsoleKeyWhileEditingAFieldTypesNothingAndCapturesTheKeyboard) {
    GameObject* c = canvas();
    GameObject* f = box(c, "Name", {0, 0, 400, 60});
    auto* field = f->addComponent<InputField>();
    frame();
    EXPECT_FALSE(ui->keyboardCaptured());
    es().setSelectedGameObject(f);
    field->activateInputField();
    ASSERT_TRUE(field->isFocused());
    EXPECT_TRUE(UiSystem::keyboardCapturedIn(world));
    ui->handleSdlEvent(typed("ab"));

    ui->handleSdlEvent(keyDown(SDL_SCANCODE_GRAVE));
    ui->handleSdlEvent(typed("`"));
    press("<Keyboard>/backquote");
    EXPECT_TRUE(ui->consoleWindow()->isOpen());
    EXPECT_EQ(field->text(), "ab");
    ui->handleSdlEvent(typed("echo"));
    EXPECT_EQ(ui->consoleWindow()->inputLine(), "echo");
    frame();

    // Closing gives the keys back to the field, again without the character.
    ui->handleSdlEvent(keyDown(SDL_SCANCODE_GRAVE));
    ui->handleSdlEvent(typed("`"));
    press("<Keyboard>/backquote");
    EXPECT_FALSE(ui->consoleWindow()->isOpen());
    EXPECT_EQ(field->text(), "ab");
    EXPECT_TRUE(ui->keyboardCaptured());
    ui->handleSdlEvent(typed("c"));
    EXPECT_EQ(field->text(), "abc");

    // The console alone captures too; nothing captures once both are gone.
    field->deactivateInputField();
    EXPECT_FALSE(ui->keyboardCaptured());
    press("<Keyboard>/f1");
    EXPECT_TRUE(ui->keyboardCaptured());
    press("<Keyboard>/f1");
    EXPECT_FALSE(ui->keyboardCaptured());
    World bare;
    EXPECT_FALSE(UiSystem::keyboardCapturedIn(bare));
}

// A full history shows whole lines only: none is cut by the top of the screen.
TEST_F(UiFixture, ConsoleWindowShowsOnlyWholeLinesOfALongHistory) {
    ConsoleWindow* w = ui->consoleWindow();
    w->setOpen(true);
    for (int i = 0; i < 100; ++i) w->addOutput("Ärger |" + std::to_string(i));
    frame();
    float top = 1e9f;
    for (const UiDrawCommand& c : uiDrawList().commands) {
        if (!c.texture) continue;  // panels, caret
        for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i)
            top = std::min(top, uiDrawList().vertices[uiDrawList().indices[i]].y);
    }
    EXPECT_GE(top, 0.0f);
    EXPECT_LT(top, 40.0f);  // and the panel is still filled to the top
}
