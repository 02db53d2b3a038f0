// The settings panel through its real widgets on a headless world: the
// stepping table with its bounds and sounds, exact tenths, translated values
// that follow a language change, key labels from the stored overrides, apply
// and save with every setting in effect at once, and the selection upkeep.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/camera/orbit_camera_rig.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/console/console.h"
#include "engine/core/application.h"
#include "engine/core/event_stream.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "game/chair/ChairControl.h"
#include "game/content/audio/MusicPlayerTemplate.h"
#include "game/content/course/CourseScene.h"
#include "game/content/menu/SettingsPanelBuilder.h"
#include "game/course/LevelControl.h"
#include "game/menu/BGMControl.h"
#include "game/menu/MenuSelection.h"
#include "game/menu/PlayerDataControl.h"
#include "game/menu/SettingPanel.h"
#include "game/menu/Translation.h"
#include "support/temp_dir.h"

using namespace tetrapod;

namespace {

// A clip of constant level, one channel at 48 kHz. The sample count is the length times the rate,
// cut to a whole number: 0.05 s gives 2400 samples. The tests go by the clip's name and never by
// its content.
tp::ClipPtr tone(const std::string& name, float seconds) {
    return tp::AudioClip::fromSamples(name, std::vector<float>(size_t(seconds * 48000), 0.1f), 1, 48000);
}

// Builds a settings panel with key buttons in an otherwise bare world and records the events it
// causes. Member order matters: the console holds the world by reference, and the sink's callback
// writes to the two recorders declared above it, so all of these must exist first.
struct Panel : ::testing::Test {
    tp::World world;
    tp::Console console{world};
    SettingPanel* sp = nullptr;
    std::vector<std::string> sounds;  // clip names of the effects played, in order
    int saves = 0;
    // Registered while the fixture is constructed, so events from SetUp are recorded too; tests
    // clear the recorders before they count. The callback captures this fixture and must be
    // removed before the fixture goes away.
    int sink = tp::EventStream::addSink([this](const std::string& line) {
        auto e = nlohmann::json::parse(line);
        if (e["event"] == "sound") sounds.push_back(e["clip"]);
        // Counts files, not calls to save: one save of the record writes the main file and its
        // backup and so adds 2.
        if (e["event"] == "file_saved") ++saves;
    });

    // The order matters. The data path must point at the fresh folder before the record is reset
    // and loaded, and the audio, the UI and the effect clips must be in place before the panel is
    // built and the first frame runs.
    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        tp::Application::setDataPath(tp::testing::freshTempDir(std::string("settings-") + info->name()));
        tp::Log::setPrintToStderr(false);
        PlayerDataControl::reset();
        // Loading comes before any edit: a save on a record that was never loaded would bring in
        // the stored one and drop what the test had set.
        PlayerDataControl::ensureLoaded();
        // Gives the optional list a value, which the key label test dereferences without checking.
        PlayerDataControl::playerdata.remapping = ChairControl::defaultRemapping();
        Translation::reset();
        Translation::setLanguageFirst(Translation::kEnglish);
        tp::installAudio(world, console, true);
        tp::UiSystem::install(world, &console);
        std::vector<tp::ClipPtr> fx;
        // Each effect clip carries the effect's own name, so the sound events tell "high" (a step)
        // from "low" (a selection move).
        for (const std::string& n : BGMControl::effectNames()) fx.push_back(tone(n, 0.05f));
        spawnMusicPlayer(world, {tone("track", 30)}, fx);
        tp::GameObject* canvas = world.createObject("Canvas");
        canvas->addComponent<tp::Canvas>()->referenceResolution = {1280, 720};
        SettingsPanelOptions options;
        options.withKeys = true;
        sp = &buildSettingsPanel(*canvas, options);
        frame();
    }
    // The record, the translation and the event sinks are static and outlive the fixture, so they
    // are put back here for the next test.
    void TearDown() override {
        tp::EventStream::removeSink(sink);
        PlayerDataControl::reset();
        Translation::reset();
    }
    void frame() { world.runFrame(1.0f / 60); }
    // Left and Right take no row; they act on the row whose label is selected. Selecting the label
    // is therefore how a test aims a step.
    void selectRow(int row) { tp::EventSystem::current()->setSelectedGameObject(sp->settinglabels[size_t(row)].get()); }
    std::string value(int row) { return sp->theitems[size_t(row)]->text(); }
    // Presses Left or Right n times on `row`; the number of "high" sounds.
    int step(int row, bool right, int n) {
        selectRow(row);
        // Cleared after the selection is set, so that what remains comes from the presses alone.
        sounds.clear();
        for (int i = 0; i < n; ++i) right ? sp->Right() : sp->Left();
        return int(std::count(sounds.begin(), sounds.end(), "high"));
    }
};

TEST_F(Panel, SteppingKeepsItsBoundsAndSoundsAndTenthsExact) {
    using R = SettingPanel;
    // Volumes step by 5 and sensitivity by 0.1. A full step sounds even when it lands on the
    // bound: 0 plus twenty steps is 100 with 20 sounds. A step cut short by the bound still
    // changes the value but is silent, as 3 to 0. Presses at the bound do nothing: eighteen Left
    // from 2.0 sound 15 times down to 0.5, and the last three are silent. On and off rows flip in
    // either direction.
    const struct {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*start)(UserSetting&);
        int row;
        bool right;
        int presses;
        const char* shown;
        int sounds;
    } cases[] = {
        {"music 25, five Left", [](UserSetting& u) { u.musicvolume = 25; }, R::kMusicVolume, false, 5, "0", 5},
        {"music 0, Left stays", [](UserSetting& u) { u.musicvolume = 0; }, R::kMusicVolume, false, 1, "0", 0},
        {"music 0, twenty Right", [](UserSetting& u) { u.musicvolume = 0; }, R::kMusicVolume, true, 20, "100", 20},
        {"music 100, Right stays", [](UserSetting& u) { u.musicvolume = 100; }, R::kMusicVolume, true, 1, "100", 0},
        {"sound 3, Left clamps", [](UserSetting& u) { u.soundvolume = 3; }, R::kSoundVolume, false, 1, "0", 0},
        {"sound 97, Right clamps", [](UserSetting& u) { u.soundvolume = 97; }, R::kSoundVolume, true, 1, "100", 0},
        {"sensitivity 2, fifteen Left", [](UserSetting& u) { u.sensitivity = 2; }, R::kSensitivity, false, 15, "0.5", 15},
        {"sensitivity 2, eighteen Left", [](UserSetting& u) { u.sensitivity = 2; }, R::kSensitivity, false, 18, "0.5", 15},
        {"sensitivity 2, ten Right", [](UserSetting& u) { u.sensitivity = 2; }, R::kSensitivity, true, 10, "3.0", 10},
        {"sensitivity 3, Right stays", [](UserSetting& u) { u.sensitivity = 3; }, R::kSensitivity, true, 1, "3.0", 0},
        {"quality 3, Right stays", [](UserSetting& u) { u.quality = 3; }, R::kQuality, true, 1, "Highest", 0},
        {"quality 3, Left", [](UserSetting& u) { u.quality = 3; }, R::kQuality, false, 1, "High", 1},
        {"quality 0, Left stays", [](UserSetting& u) { u.quality = 0; }, R::kQuality, false, 1, "Low", 0},
        {"full screen on, Left", [](UserSetting& u) { u.fullscreen = true; }, R::kFullScreen, false, 1, "Off", 1},
        {"full screen off, Right", [](UserSetting& u) { u.fullscreen = false; }, R::kFullScreen, true, 1, "On", 1},
        {"invert Y off, twice", [](UserSetting& u) { u.inverty = false; }, R::kInvertY, true, 2, "Off", 2},
        {"auto centre off, Left", [](UserSetting& u) { u.isautocentrey = false; }, R::kAutoCentreY, false, 1, "On", 1},
    };
    // The cases share one panel, so values left by earlier cases carry over. Each case therefore
    // sets the one field it steps and refreshes the shown texts before pressing.
    for (const auto& c : cases) {
        c.start(sp->usersetting);
        sp->SetupSetting();
        EXPECT_EQ(step(c.row, c.right, c.presses), c.sounds) << c.what;
        EXPECT_EQ(value(c.row), c.shown) << c.what;
    }
    // The stored value is the exact tenth, not a sum of float steps.
    sp->usersetting.sensitivity = 2;
    // Fifteen steps of 0.1 lead from 2.0 to 0.5. Subtracting 0.1f each time would gather rounding
    // error, and EXPECT_EQ allows none, unlike EXPECT_FLOAT_EQ.
    step(SettingPanel::kSensitivity, false, 15);
    EXPECT_EQ(PlayerDataControl::playerdata.usersetting.sensitivity, 0.5f);
    // Goes on from 0.5: four steps up must give the very float that the literal 0.9f gives.
    step(SettingPanel::kSensitivity, true, 4);
    EXPECT_EQ(PlayerDataControl::playerdata.usersetting.sensitivity, 0.9f);
}

TEST_F(Panel, EveryChangeTakesEffectAndIsSaved) {
    BGMControl* bgm = BGMControl::Instance;
    ASSERT_NE(bgm, nullptr);
    frame();  // the player starts its track
    ASSERT_TRUE(bgm->AS);
    // The setting is a percentage and the source's volume a fraction: the default 25 becomes 0.25,
    // and two steps down give 15 and 0.15.
    EXPECT_FLOAT_EQ(bgm->AS->volume, 0.25f);

    step(SettingPanel::kMusicVolume, false, 2);
    EXPECT_FLOAT_EQ(bgm->AS->volume, 0.15f) << "the music follows at once";
    // The default quality is 2, shown as "High", so one step down gives level 1.
    step(SettingPanel::kQuality, false, 1);
    EXPECT_EQ(tp::QualitySettings::level(), 1);
    step(SettingPanel::kFullScreen, false, 1);
    EXPECT_FALSE(tp::Screen::fullScreen());
    // Leaving full screen sets a 1280 by 720 window; entering it again takes the display's current
    // resolution.
    EXPECT_EQ(tp::Screen::width(), 1280);
    EXPECT_EQ(tp::Screen::height(), 720);
    step(SettingPanel::kFullScreen, true, 1);
    EXPECT_TRUE(tp::Screen::fullScreen());
    EXPECT_EQ(tp::Screen::width(), tp::Screen::currentResolution().width);
    step(SettingPanel::kInvertX, true, 1);

    // The files hold what the panel shows.
    tp::FileRead f = tp::readRegularFile(PlayerDataControl::savePath(), 1 << 20);
    ASSERT_TRUE(f);
    auto stored = PlayerData::deserialize(f.bytes);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->usersetting, sp->usersetting);
    EXPECT_EQ(stored->usersetting.musicvolume, 15);
    EXPECT_TRUE(stored->usersetting.invertx);

    // With the selection off the rows nothing changes, and the values are still applied and saved.
    tp::EventSystem::current()->clearSelection();
    const UserSetting before = sp->usersetting;
    // The steps above have saved already, so the count starts again and covers the next press
    // alone.
    saves = 0;
    sounds.clear();
    sp->Left();
    EXPECT_EQ(sp->usersetting, before);
    EXPECT_EQ(saves, 2) << "both files";
    EXPECT_TRUE(sounds.empty());
}

TEST_F(Panel, TranslatedValuesFollowTheLanguageNumbersStay) {
    sp->SetupSetting();
    EXPECT_EQ(value(SettingPanel::kFullScreen), "On");
    EXPECT_EQ(value(SettingPanel::kQuality), "High");
    // Turned on before the language changes, so that this row and the still switched off invertY
    // row must end with different words. A row translated from its initial value would show up
    // here.
    step(SettingPanel::kInvertX, true, 1);
    Translation::ChangeLanguage();
    EXPECT_EQ(value(SettingPanel::kFullScreen), "开");
    EXPECT_EQ(value(SettingPanel::kQuality), "高");
    EXPECT_EQ(value(SettingPanel::kInvertX), "开") << "the key changed with the value";
    EXPECT_EQ(value(SettingPanel::kInvertY), "关");
    EXPECT_EQ(value(SettingPanel::kMusicVolume), "25");
    EXPECT_EQ(value(SettingPanel::kSensitivity), "2.0");
    tp::GameObject* heading = sp->gameObject().find("Rows/musicvolume/Text");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->getComponent<tp::Text>()->text(), "音乐音量");
}

TEST_F(Panel, KeyLabelsComeFromTheStoredOverrides) {
    // A reference into the stored record, not a copy, so the edits below are what showkey reads.
    auto& remap = *PlayerDataControl::playerdata.remapping;
    remap[1] = R"({"bindings":[{"action":"Chair/LFF","id":"x","path":"<Keyboard>/space","interactions":"","processors":""}]})";
    remap[8] = "";  // no override: the label keeps what it shows
    // Taken before showkey runs, to compare with the label afterwards.
    const std::string before = sp->remapkeys[8]->text();
    EXPECT_FALSE(before.empty()) << "the default key is shown before any override";
    sp->showkey();
    EXPECT_EQ(sp->remapkeys[1]->text(), "SPACE");
    EXPECT_EQ(sp->remapkeys[8]->text(), before);

    // Starts at -1, which is no key's index, so a callback that never ran cannot pass for key 0.
    int asked = -1;
    sp->rebindKey = [&](int key) { asked = key; };
    ASSERT_TRUE(sp->gameObject().find("Keys/Key3")->getComponent<tp::Button>()->press());
    EXPECT_EQ(asked, 3);
    // The list has ten keys, 0 to 9, so 10 is the first index past the end. The request must be
    // dropped before it reaches the callback, which leaves the 3 from the button press.
    sp->keyrebind(10);
    EXPECT_EQ(asked, 3) << "no key 10";
}

TEST_F(Panel, ArrowsStepTheirRowAndTheSelectionIsKept) {
    sp->gameObject().addComponent<MenuSelection>();
    selectRow(SettingPanel::kFullScreen);
    // Lets MenuSelection take in the full screen row first; the sounds are cleared after it, so
    // the later count holds just the move to the music row.
    frame();
    sounds.clear();
    // The pointer arrows select their own row first.
    ASSERT_TRUE(sp->gameObject().find("Rows/musicvolume/More")->getComponent<tp::Button>()->press());
    // One step up from the default 25, although the full screen row was selected when the arrow
    // was pressed.
    EXPECT_EQ(sp->usersetting.musicvolume, 30);
    EXPECT_EQ(sp->selectedRow(), SettingPanel::kMusicVolume);
    frame();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "low"), 1) << "one selection move";
    // A lost selection comes back without a sound.
    sounds.clear();
    tp::EventSystem::current()->clearSelection();
    frame();
    EXPECT_EQ(sp->selectedRow(), SettingPanel::kMusicVolume);
    EXPECT_TRUE(sounds.empty());
}

// A phone held upright: the key buttons go below the rows and the whole
// panel stays inside the window; back in landscape they return beside them.
TEST_F(Panel, APortraitWindowStacksTheKeysUnderTheRowsAndKeepsThePanelOnScreen) {
    auto rectOf = [this](const char* path) { return tp::rectOf(*sp->gameObject().find(path)).screenRect(); };
    // The screen state is static, so it is noted here and restored at the end. The checks in
    // between are EXPECT, not ASSERT, so a failed one still reaches the restoring call.
    const int w = tp::Screen::width(), h = tp::Screen::height();
    const bool full = tp::Screen::fullScreen();
    tp::Screen::setResolution(1080, 2340, tp::ScreenMode::FullScreenWindow);
    frame();
    frame();
    const tp::UiRect panel = tp::rectOf(sp->gameObject()).screenRect();
    EXPECT_GE(panel.x, 0);
    EXPECT_LE(panel.x + panel.w, 1080);
    EXPECT_GE(panel.y, 0);
    EXPECT_LE(panel.y + panel.h, 2340);
    // Screen y grows downwards, so a larger y means lower on the screen.
    EXPECT_GT(rectOf("Keys/Key8").y, rectOf("Rows/invertY").y) << "keys below the last row";
    // With the bounds above, the panel's width must lie between 864 and 1080 pixels.
    EXPECT_GT(panel.w, 1080 * 0.8f) << "as large as the width allows";

    tp::Screen::setResolution(1280, 720, tp::ScreenMode::Windowed);
    frame();
    frame();
    EXPECT_LT(rectOf("Keys/Key8").y, rectOf("Rows/invertY").y) << "beside the rows again";
    EXPECT_GT(rectOf("Keys/Key8").x, rectOf("Rows/invertY").x);
    tp::Screen::setResolution(w, h, full ? tp::ScreenMode::FullScreenWindow : tp::ScreenMode::Windowed);
}

}  // namespace

// The course's in-level menu opens the same panel; the arrow keys step it
// through the level controller's menu actions while it shows, and only then.
TEST(InLevelSettings, TheMenuEntryOpensThePanelAndTheArrowsStepIt) {
    tp::World world;
    tp::Console console{world};
    tp::Application::setDataPath(tp::testing::freshTempDir("settings-course"));
    tp::Prefs::reload();
    tp::Log::setPrintToStderr(false);
    tp::Input::reset();
    PlayerDataControl::reset();
    PlayerDataControl::ensureLoaded();
    tp::UiSystem::install(world, &console);
    world.registerScene(CourseScene::kSceneName, [](tp::World& w) { CourseScene::build(w); });
    world.loadSceneNow(CourseScene::kSceneName);
    // The input clock, in seconds. It advances by the same sixtieth as the world, and input is
    // updated before the world runs so that a queued key is seen in that same frame.
    double now = 0;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            now += 1.0 / 60;
            tp::Input::update(now);
            world.runFrame(1.0f / 60);
        }
    };
    // Press and release get a frame each, so the game sees the key held for one whole frame before
    // it goes up.
    auto tap = [&](const char* key) {
        tp::Input::queueControl(key, true, tp::kSourceKeyboard);
        frames(1);
        tp::Input::queueControl(key, false, tp::kSourceKeyboard);
        frames(1);
    };
    frames(2);
    LevelControl* lc = LevelControl::Instance.get();
    ASSERT_NE(lc, nullptr);
    ASSERT_TRUE(lc->settingpanel);
    SettingPanel* sp = lc->settingpanel.get();

    tap("<Keyboard>/leftArrow");  // playing: the arrows are not the panel's
    EXPECT_EQ(PlayerDataControl::playerdata.usersetting.musicvolume, 25);

    tap("<Keyboard>/escape");
    ASSERT_TRUE(lc->Menu->activeSelf());
    ASSERT_TRUE(lc->Menu->find("Settings")->getComponent<tp::Button>()->press());
    EXPECT_TRUE(lc->settingmenu->activeSelf());
    EXPECT_FALSE(lc->Menu->activeSelf());
    EXPECT_EQ(tp::EventSystem::current()->currentSelectedGameObject(), lc->settingmenufirst.get());
    EXPECT_EQ(sp->theitems[SettingPanel::kMusicVolume]->text(), "25");

    // Opening the panel selects its own first entry, so the row to step is chosen explicitly.
    tp::EventSystem::current()->setSelectedGameObject(sp->settinglabels[SettingPanel::kMusicVolume].get());
    tap("<Keyboard>/leftArrow");
    EXPECT_EQ(sp->theitems[SettingPanel::kMusicVolume]->text(), "20");
    EXPECT_EQ(PlayerDataControl::playerdata.usersetting.musicvolume, 20);
    EXPECT_EQ(sp->selectedRow(), SettingPanel::kMusicVolume) << "left does not move the selection off the row";

    // The camera follows at once: inversion, sensitivity and re-centring.
    auto* rig = world.findRoot("Main Camera")->getComponent<tp::OrbitCameraRig>();
    ASSERT_NE(rig, nullptr);
    // Read while the sensitivity is still 2.0. One step makes it 2.1, and the camera's speed must
    // grow by the same ratio, 2.1 / 2.0.
    const float speed = rig->xAxis.maxSpeed;
    tp::EventSystem::current()->setSelectedGameObject(sp->settinglabels[SettingPanel::kInvertY].get());
    tap("<Keyboard>/rightArrow");
    EXPECT_TRUE(rig->yAxis.invert);
    tp::EventSystem::current()->setSelectedGameObject(sp->settinglabels[SettingPanel::kAutoCentreY].get());
    tap("<Keyboard>/rightArrow");
    EXPECT_TRUE(rig->recenterVertical);
    tp::EventSystem::current()->setSelectedGameObject(sp->settinglabels[SettingPanel::kSensitivity].get());
    tap("<Keyboard>/rightArrow");
    EXPECT_FLOAT_EQ(rig->xAxis.maxSpeed, speed * 2.1f / 2.0f);

    // A key button rebinds on the driven chair: the next key becomes the
    // action's, the label shows it and the record keeps it.
    ASSERT_TRUE(sp->gameObject().find("Keys/Key1")->getComponent<tp::Button>()->press());
    tap("<Keyboard>/z");
    // Ten frames are about 0.17 s on the input clock.
    frames(10);  // the rebinding waits a moment for a better press
    EXPECT_EQ(sp->remapkeys[1]->text(), "Z");
    ASSERT_TRUE(PlayerDataControl::playerdata.remapping);
    EXPECT_NE((*PlayerDataControl::playerdata.remapping)[1].find("<Keyboard>/z"), std::string::npos);

    // Back returns to the in-level menu; the game stays paused.
    ASSERT_TRUE(sp->gameObject().find("Back")->getComponent<tp::Button>()->press());
    EXPECT_FALSE(lc->settingmenu->activeSelf());
    EXPECT_TRUE(lc->Menu->activeSelf());
    // Closing the settings leads back to the menu and not to play, so time must still stand still.
    EXPECT_EQ(tp::Time::timeScale(), 0);
    tp::Input::reset();
    PlayerDataControl::reset();
}
