// The main menu scene on a headless world, through its real widgets: the
// level panel's times and total, the three-press reset, unlock marks from the
// course's progress, the name box, the language button with its fonts, the
// link buttons and the display chair.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/console/console.h"
#include "engine/core/application.h"
#include "engine/core/event_stream.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "game/content/PhysicsLayers.h"
#include "game/content/menu/MainMenuScene.h"
#include "game/menu/MainMenuControl.h"
#include "game/menu/PlayerDataControl.h"
#include "game/menu/Translation.h"
#include "support/temp_dir.h"

using namespace tetrapod;

namespace {

// Fixture that installs the menu scene on a bare world and records sounds and opened links from
// the event stream. The lists are declared before the sink, because its lambda writes to them.
struct MainMenu : ::testing::Test {
    tp::World world;
    tp::Console console{world};
    MainMenuControl* mm = nullptr;
    std::vector<std::string> sounds;
    std::vector<std::string> urls;
    int sink = tp::EventStream::addSink([this](const std::string& line) {
        auto e = nlohmann::json::parse(line);
        if (e["event"] == "sound") sounds.push_back(e["clip"]);
        if (e["event"] == "open_url") urls.push_back(e["url"]);
    });

    // The order matters: the data folder is set first, so that the preferences and the player
    // record are then read from an empty folder of this test's own.
    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        tp::Application::setDataPath(tp::testing::freshTempDir(std::string("main-menu-") + info->name()));
        tp::Prefs::reload();
        tp::Log::setPrintToStderr(false);
        tp::Input::reset();
        // The record is static and may hold values from an earlier test, so it is cleared before
        // it is loaded again.
        PlayerDataControl::reset();
        PlayerDataControl::ensureLoaded();
        Translation::reset();
        // The tests compare captions with English text, so the language is fixed and not left to
        // the machine's settings.
        Translation::setLanguageFirst(Translation::kEnglish);
        tp::UiSystem::install(world, &console);
        PhysicsLayers::install(world);
        MainMenuScene::install(world, console);
    }
    // The sink goes first, as it points into this fixture; the static state is then cleared for
    // the next test.
    void TearDown() override {
        tp::EventStream::removeSink(sink);
        tp::Input::reset();
        PlayerDataControl::reset();
        Translation::reset();
    }
    // Kept out of SetUp so that a test can write records or preferences before the scene is built
    // and reads them.
    void open() {
        world.loadSceneNow(MainMenuScene::kSceneName);
        frames(3);
        mm = MainMenuControl::Instance.get();
        ASSERT_NE(mm, nullptr);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(1.0f / 60);
    }
    // Splits at the first slash: "MainMenu/Panels/Main" looks for the root "MainMenu" and then
    // "Panels/Main" below it. A path without a slash gives the root itself.
    tp::GameObject* find(const std::string& path) {
        const size_t slash = path.find('/');
        tp::GameObject* root = world.findRoot(path.substr(0, slash));
        return root && slash != std::string::npos ? root->find(path.substr(slash + 1)) : root;
    }
    // Presses the button directly, with no hit test by position. A wrong path, an object without a
    // button and a refused press all return false, so callers wrap it in an assertion.
    bool click(const std::string& path) {
        tp::GameObject* obj = find(path);
        tp::Button* b = obj ? obj->getComponent<tp::Button>() : nullptr;
        return b && b->press();
    }
    std::string text(const std::string& path) {
        tp::GameObject* obj = find(path);
        tp::Text* t = obj ? obj->getComponent<tp::Text>() : nullptr;
        // The marker tells a missing text apart from an empty one, which many tests expect.
        return t ? t->text() : "<none>";
    }
    std::string timeOf(int level) { return text("MainMenu/Panels/Levels/Grid/" + std::to_string(level) + "/Time"); }
    int countSound(const char* name) const { return int(std::count(sounds.begin(), sounds.end(), name)); }
};

TEST_F(MainMenu, LevelPanelShowsTimesAndTheTotalOfWhateverLevelsHaveOne) {
    open();
    ASSERT_TRUE(click("MainMenu/Panels/Main/Levels"));
    for (int level = 0; level < 12; ++level) EXPECT_EQ(timeOf(level), "") << "a fresh record shows no time";
    EXPECT_EQ(text("MainMenu/Panels/Levels/BestTotal"), "");

    PlayerDataControl::playerdata.levelsbesttime[0] = 30;
    PlayerDataControl::playerdata.levelsbesttime[1] = 45.5f;
    // The times are filled in when the panel opens, so it has to be left and opened again to show
    // the new record.
    ASSERT_TRUE(click("MainMenu/Panels/Levels/Back"));
    ASSERT_TRUE(click("MainMenu/Panels/Main/Levels"));
    EXPECT_EQ(timeOf(0), "00:30.000");
    EXPECT_EQ(timeOf(1), "00:45.500");
    EXPECT_EQ(timeOf(2), "");
    // 30 + 45.5 = 75.5 s, shown as 01:15.500. The ten levels without a time add nothing and do not
    // stop the total from showing.
    EXPECT_EQ(text("MainMenu/Panels/Levels/BestTotal"), "Best Total Time: 01:15.500");

    // An unlocked level button starts the course at its level (a locked one
    // is covered by its unlock overlay).
    world.registerScene("Levels", [](tp::World&) {});
    // An unlock mark is a preference whose key is the level's number as text. The frame after it
    // lets the overlay notice the mark and uncover the button.
    tp::Prefs::setInt("7", 1);
    frames(1);
    ASSERT_TRUE(click("MainMenu/Panels/Levels/Grid/7"));
    EXPECT_EQ(PlayerDataControl::selectedlevel, 7);
    // The press only asks for the scene; the change comes with the next frame.
    frames(1);
    EXPECT_EQ(world.currentScene(), "Levels");
}

TEST_F(MainMenu, ResetTakesThreePressesThenDoesNothingUntilThePanelReopens) {
    // One level time and the race time are set before the menu opens, to see that the reset clears
    // the first and keeps the second.
    PlayerDataControl::playerdata.levelsbesttime[3] = 12.25f;
    PlayerDataControl::playerdata.racebesttime = 9;
    open();
    ASSERT_TRUE(click("MainMenu/Panels/Main/Levels"));
    const std::string reset = "MainMenu/Panels/Levels/Reset";
    EXPECT_EQ(text(reset + "/Text"), "Reset All Records");
    // Opening the panel may have played a sound of its own; only those of the reset button are to
    // be counted.
    sounds.clear();
    ASSERT_TRUE(click(reset));
    EXPECT_EQ(text(reset + "/Text"), "Really!?");
    ASSERT_TRUE(click(reset));
    EXPECT_EQ(text(reset + "/Text"), "Sure!?");
    EXPECT_EQ(PlayerDataControl::playerdata.levelsbesttime[3], 12.25f) << "nothing is lost before the third press";
    ASSERT_TRUE(click(reset));
    EXPECT_EQ(text(reset + "/Text"), "OK, Done.");
    // The two warnings play "low" and the press that really clears the records plays "high".
    EXPECT_EQ(countSound("low"), 2);
    EXPECT_EQ(countSound("high"), 1);
    EXPECT_EQ(timeOf(3), "");
    EXPECT_EQ(text("MainMenu/Panels/Levels/BestTotal"), "");
    EXPECT_EQ(PlayerDataControl::playerdata.levelsbesttime[3], 0);
    EXPECT_EQ(PlayerDataControl::playerdata.racebesttime, 9) << "the race time is not a level record";
    // The saved record agrees.
    PlayerDataControl::reset();
    // The record in memory was just dropped, so the zero below can only come from what the reset
    // saved.
    PlayerDataControl::Load();
    EXPECT_EQ(PlayerDataControl::playerdata.levelsbesttime[3], 0);

    sounds.clear();
    ASSERT_TRUE(click(reset));
    EXPECT_EQ(text(reset + "/Text"), "OK, Done.");
    EXPECT_TRUE(sounds.empty()) << "a fourth press does nothing";
    // Closing and opening the panel starts the count again, so presses from an earlier visit never
    // add up to a reset.
    ASSERT_TRUE(click("MainMenu/Panels/Levels/Back"));
    ASSERT_TRUE(click("MainMenu/Panels/Main/Levels"));
    EXPECT_EQ(text(reset + "/Text"), "Reset All Records");
}

TEST_F(MainMenu, UnlockMarksFollowTheCourseProgress) {
    tp::Prefs::setInt("currentLevel", 5);  // level 4 finished
    open();
    // Progress at level 5 unlocks levels 0 to 5, the current one included; 6 stays locked.
    for (int level = 0; level <= 5; ++level) EXPECT_EQ(tp::Prefs::getInt(std::to_string(level), 0), 1) << level;
    EXPECT_EQ(tp::Prefs::getInt("6", 0), 0);
    ASSERT_EQ(mm->levelButtons.size(), 12u);
    // Index, object name and preference key must stay the same number, or a button would show
    // another level's mark.
    EXPECT_EQ(mm->levelButtons[4]->gameObject().name(), "4") << "buttons are named by their level, the marks' keys";
}

TEST_F(MainMenu, NameBoxKeepsTheDefaultOutAndStoresTypedNames) {
    open();
    ASSERT_TRUE(click("MainMenu/Panels/Main/Name"));
    tp::InputField* box = find("MainMenu/Panels/Name/NameBox")->getComponent<tp::InputField>();
    EXPECT_EQ(box->text(), "") << "the default name is not put in the box";
    // Fires the box's event directly, as if editing had ended with nothing typed. An empty name is
    // not stored, so the default stays.
    box->onEndEdit.invoke("");
    EXPECT_EQ(PlayerDataControl::playerdata.playername, "unnamed");
    box->onEndEdit.invoke("Ann");
    EXPECT_EQ(PlayerDataControl::playerdata.playername, "Ann");
    ASSERT_TRUE(click("MainMenu/Panels/Name/Back"));
    // Empties the box without firing its events, so the name seen after reopening must come from
    // the stored record and not from text left in the box.
    box->setTextWithoutNotify("");
    ASSERT_TRUE(click("MainMenu/Panels/Main/Name"));
    EXPECT_EQ(box->text(), "Ann");
}

TEST_F(MainMenu, LanguageButtonSwitchesTextsFontsAndTheStoredChoice) {
    open();
    ASSERT_TRUE(click("MainMenu/Panels/Main/Language"));
    // One press goes from English to Simplified Chinese and the next goes back, so each press has
    // to update the texts, the fonts and the stored choice together.
    EXPECT_EQ(Translation::LanguageID, Translation::kSimplifiedChinese);
    EXPECT_EQ(text("MainMenu/Panels/Main/Levels/Text"), "关卡");
    EXPECT_EQ(PlayerDataControl::playerdata.usersetting.languageid, Translation::kSimplifiedChinese) << "applied and saved";
    // The main font stays the same object; only its list of fallback fonts is exchanged to suit
    // the language.
    EXPECT_EQ(mm->thefont->fallbackFonts(), mm->forothers);
    EXPECT_EQ(countSound("high"), 1);
    ASSERT_TRUE(click("MainMenu/Panels/Main/Language"));
    EXPECT_EQ(text("MainMenu/Panels/Main/Levels/Text"), "Levels");
    EXPECT_EQ(PlayerDataControl::playerdata.usersetting.languageid, Translation::kEnglish);
}

TEST_F(MainMenu, LinksWithoutAnAddressOnlyPlayTheirSoundOthersOpenTheWebPage) {
    open();
    // Links belong to buttons by position, in the order pressed below: the second entry is for
    // "Video" and the fourth for "Speedrun". Empty entries mean that there is no page.
    mm->links = {"", "https://example.org/video", "", "file:///etc/passwd"};
    ASSERT_TRUE(click("MainMenu/Panels/Main/About"));
    sounds.clear();
    for (const char* name : {"Social", "Video", "Donate", "Speedrun"})
        ASSERT_TRUE(click(std::string("MainMenu/Panels/About/") + name)) << name;
    EXPECT_EQ(countSound("high"), 4);
    // Only the web address is opened; a non-web one is asked for and refused by the platform.
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0], "https://example.org/video");
}

TEST_F(MainMenu, OneDisplayChairStandsOnTheStandAndMultiplayerWaitsForItsScene) {
    open();
    ASSERT_EQ(mm->DisplayChair.size(), 7u);
    int shown = 0;
    for (auto& chair : mm->DisplayChair) shown += chair->activeSelf();
    // All seven chairs exist from the start and are switched on and off, so exactly one may be
    // active; `shownChair` must be the index of that one.
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(mm->DisplayChair[size_t(mm->shownChair)]->activeSelf());
    EXPECT_FALSE(mm->multiplayerButton->interactable()) << "no room scene in this build";
    EXPECT_TRUE(mm->multiplayerHint->activeSelf());
    // A menu driven by keys needs a starting point, so the first panel's first control has the
    // focus as soon as the scene is open.
    EXPECT_EQ(tp::EventSystem::current()->currentSelectedGameObject(), mm->firstselected[0].get());
}

}  // namespace
