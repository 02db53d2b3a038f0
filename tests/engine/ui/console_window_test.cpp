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
