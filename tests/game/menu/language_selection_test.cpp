// The first scene: record loading, key-binding defaults, the first-run choice
// and the pass-through on later runs, with the font list per language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/application.h"
#include "engine/core/file_io.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/chair/ChairControl.h"
#include "game/menu/LanguageSelection.h"
#include "game/menu/PlayerDataControl.h"
#include "game/menu/Translation.h"
#include "support/temp_dir.h"

using namespace tetrapod;
namespace fs = std::filesystem;

namespace {

// Runs the language screen against real record files in a fresh folder and checks what it leaves
// in memory, on disk, in the font and in the translation table. A test may store a record first,
// then opens the screen, which loads the record and either waits for setLanguage or goes straight
// on. Both ways only request the "Main" scene, so a test must end the frame before it counts
// loads. Files are read back separately from PlayerDataControl, so a save that never reached the
// disk is noticed.
std::optional<PlayerData> readRecord(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return PlayerData::deserialize(ss.str());
}

class LanguageScreen : public ::testing::Test {
protected:
    tp::World world;
    std::shared_ptr<tp::Font> font;
    int mainLoads = 0;

    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        tp::Application::setDataPath(tp::testing::freshTempDir(std::string("language-") + info->name()));
        tp::Log::setPrintToStderr(false);
        // The record and the translation are static and would otherwise carry over from the test
        // before.
        PlayerDataControl::playerdata = PlayerData{};
        Translation::reset();
        font = std::make_shared<tp::Font>(tp::FontFaceRef::dejaVuSans(), tp::Font::defaultFallbacks());
        world.registerScene("Main", [this](tp::World&) { ++mainLoads; });
    }
    void TearDown() override { Translation::reset(); }

    // Opens the language screen; its flow runs when the component is created.
    LanguageSelection* open() {
        // The callback sets the font before the screen's flow uses it. A font set after
        // instantiate would come too late for a run that passes straight through.
        tp::GameObject* obj = world.instantiate(
            [&](tp::GameObject& root) { root.addComponent<LanguageSelection>()->thefont = font; }, "LanguageScreen");
        return obj->getComponent<LanguageSelection>();
    }
    // Ends the frame, so that a requested scene load happens.
    void endFrame() { world.flushDeferred(); }

    // The files an earlier run left.
    static void store(const PlayerData& p) {
        // A failed ASSERT leaves only this helper, not the test that called it. Both files are
        // written so that no backup from an earlier case remains.
        ASSERT_TRUE(tp::writeFileAtomic(PlayerDataControl::savePath(), p.serialize()));
        ASSERT_TRUE(tp::writeFileAtomic(PlayerDataControl::backupPath(), p.serialize()));
    }
    // A record as a finished first run leaves it: languageselected lets the screen pass, and the
    // full bindings leave no gap to fill with defaults.
    static PlayerData chosen(int32_t languageid) {
        PlayerData p;
        p.languageselected = true;
        p.usersetting.languageid = languageid;
        p.remapping = ChairControl::defaultRemapping();
        return p;
    }
};

TEST_F(LanguageScreen, FirstRunWaitsThenSavesTheChoiceAndOpensTheMainMenu) {
    ASSERT_FALSE(fs::exists(PlayerDataControl::savePath()));
    LanguageSelection* screen = open();
    EXPECT_TRUE(screen->waitingForChoice());
    endFrame();
    EXPECT_EQ(mainLoads, 0) << "the first run waits for a choice";

    // The new record reached both files at once, with the default bindings.
    const auto defaults = ChairControl::defaultRemapping();
    ASSERT_EQ(defaults.size(), 10u);
    for (const auto& path : {PlayerDataControl::savePath(), PlayerDataControl::backupPath()}) {
        auto saved = readRecord(path);
        ASSERT_TRUE(saved) << path;
        EXPECT_EQ(saved->remapping, defaults);
        EXPECT_FALSE(saved->languageselected);
        // -1 stands for no choice yet, so a run that is broken off here asks again next time.
        EXPECT_EQ(saved->usersetting.languageid, -1);
    }

    screen->setLanguage(2);
    endFrame();
    EXPECT_EQ(mainLoads, 1);
    EXPECT_EQ(world.currentScene(), "Main");
    auto saved = readRecord(PlayerDataControl::savePath());
    ASSERT_TRUE(saved);
    // Comparing the whole record shows that nothing was changed in memory after the save.
    EXPECT_EQ(*saved, PlayerDataControl::playerdata);
    EXPECT_TRUE(saved->languageselected);
    EXPECT_EQ(saved->usersetting.languageid, 2);
    EXPECT_TRUE(saved->usersetting.invertx);
    EXPECT_EQ(saved->playername, "未命名");
    EXPECT_EQ(saved->remapping, defaults);
    EXPECT_EQ(Translation::getstring("back"), "返回");
    EXPECT_EQ(font->fallbackFonts(), tp::Font::defaultFallbacks());
}

TEST_F(LanguageScreen, TheChoiceSetsNameAndFontsPerLanguage) {
    struct Case {
        int id;
        std::string nameBefore, nameAfter;
        std::vector<tp::FontFaceRef> fallbacks;
    };
    // Only the default name "unnamed" is translated, and a name the player typed, such as "Zoë",
    // stays. Of the ids here, only 3 switches to the Japanese fallback list.
    const Case cases[] = {
        {0, "unnamed", "unnamed", tp::Font::defaultFallbacks()},
        {2, "unnamed", "未命名", tp::Font::defaultFallbacks()},
        {2, "Zoë", "Zoë", tp::Font::defaultFallbacks()},
        {3, "unnamed", "未命名", tp::Font::japaneseFallbacks()},
    };
    for (const Case& c : cases) {
        PlayerData p;
        p.playername = c.nameBefore;
        // The stored record has no language selected, so each case is a first run again, even
        // though the case before it made a choice.
        store(p);
        font->setFallbackFonts(tp::Font::defaultFallbacks());
        LanguageSelection* screen = open();
        ASSERT_TRUE(screen->waitingForChoice());
        screen->setLanguage(c.id);
        EXPECT_EQ(PlayerDataControl::playerdata.playername, c.nameAfter) << c.id << " " << c.nameBefore;
        EXPECT_EQ(font->fallbackFonts(), c.fallbacks) << c.id;
        // Carries out the requested load before the next case opens its screen, which gives the
        // four loads counted below.
        endFrame();
    }
    EXPECT_EQ(mainLoads, 4);
}

TEST_F(LanguageScreen, LaterRunsGoOnAtOnceInTheStoredLanguage) {
    struct Case {
        int32_t stored;
        const char* back;
        std::vector<tp::FontFaceRef> fallbacks;
    };
    const Case cases[] = {
        {0, "Back", tp::Font::defaultFallbacks()},
        {2, "返回", tp::Font::defaultFallbacks()},
        {3, "返回", tp::Font::japaneseFallbacks()},
        {-1, "Back", tp::Font::defaultFallbacks()},  // a damaged id falls back to English
    };
    for (const Case& c : cases) {
        PlayerData p = chosen(c.stored);
        (*p.remapping)[4] = "";  // a stored empty text is a choice, not a gap
        store(p);
        // Taken after the store above, so an equal time at the end means that the screen itself
        // did not write the file.
        const auto writtenAt = fs::last_write_time(PlayerDataControl::savePath());
        // Clears the Japanese list that the case with id 3 leaves behind, so it cannot leak into
        // the -1 case.
        font->setFallbackFonts(tp::Font::defaultFallbacks());
        int loadsBefore = mainLoads;
        LanguageSelection* screen = open();
        EXPECT_FALSE(screen->waitingForChoice());
        EXPECT_EQ(font->fallbackFonts(), c.fallbacks) << c.stored;
        endFrame();
        EXPECT_EQ(mainLoads, loadsBefore + 1) << c.stored;
        EXPECT_EQ(Translation::getstring("back"), c.back) << c.stored;
        EXPECT_EQ(PlayerDataControl::playerdata.remapping, p.remapping);
        // A stored -1 shows English text, but the record keeps -1. The fallback applies to the
        // display and is not saved.
        EXPECT_EQ(PlayerDataControl::playerdata.usersetting.languageid, c.stored) << "the record is not rewritten";
        EXPECT_EQ(fs::last_write_time(PlayerDataControl::savePath()), writtenAt);
    }
}

TEST_F(LanguageScreen, BadChoicesAndDamagedFilesLoseNothing) {
    // A damaged save without a backup gives a new record: first run again.
    { std::ofstream(PlayerDataControl::savePath(), std::ios::binary) << "not a record"; }
    LanguageSelection* screen = open();
    EXPECT_TRUE(screen->waitingForChoice());
    EXPECT_EQ(PlayerDataControl::playerdata.remapping, ChairControl::defaultRemapping());
    auto before = readRecord(PlayerDataControl::savePath());
    ASSERT_TRUE(before) << "the new record replaced the damaged file";

    // The ids lie just below and above the accepted range, where 3 still works and 4 does not, and
    // one is far outside.
    for (int bad : {-1, 4, 99}) screen->setLanguage(bad);
    endFrame();
    EXPECT_EQ(mainLoads, 0);
    EXPECT_TRUE(screen->waitingForChoice());
    // The refused ids neither changed nor damaged the file, and the screen still accepts a proper
    // choice.
    EXPECT_EQ(readRecord(PlayerDataControl::savePath()), before);
    EXPECT_FALSE(PlayerDataControl::playerdata.languageselected);

    // Fewer default texts than actions: the rest keep the default binding.
    fs::remove(PlayerDataControl::savePath());
    // The backup has to go as well, or the screen would load it with its ten bindings already
    // filled in, and the short list would never be used.
    fs::remove(PlayerDataControl::backupPath());
    tp::GameObject* obj = world.instantiate(
        [](tp::GameObject& root) { root.addComponent<LanguageSelection>()->keybindtexts = {"a", "b"}; }, "Short");
    ASSERT_TRUE(obj->getComponent<LanguageSelection>()->waitingForChoice());
    auto r = PlayerDataControl::playerdata.remapping;
    ASSERT_TRUE(r);
    // Two texts still give ten entries: the first two are "a" and "b", and the rest are empty,
    // which means the default binding.
    ASSERT_EQ(r->size(), 10u);
    EXPECT_EQ((*r)[1], "b");
    EXPECT_EQ((*r)[9], "");
}

}  // namespace
