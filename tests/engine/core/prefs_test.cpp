// Preference store persistence in the data folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/file_io.h"
#include "engine/core/prefs.h"
#include "support/temp_dir.h"

using namespace tp;

namespace {
// Gives each test an empty folder of its own. The tests point the data path there and use
// `Prefs::reload` to drop what is in memory, so that later reads show what reached the file. The
// last test checks the atomic write by itself.
std::string freshDir(const char* name) { return tp::testing::freshTempDir(name); }
}  // namespace

TEST(Prefs, ValuesPersistAcrossReloadsAndEraseWhole) {
    Application::setDataPath(freshDir("prefs"));
    Prefs::reload();
    EXPECT_EQ(Prefs::getInt("currentLevel", -1), -1);
    Prefs::setInt("currentLevel", 7);
    Prefs::setFloat("volume", 0.25f);
    Prefs::setString("name", "Zoë 椅子");
    Prefs::reload();
    EXPECT_EQ(Prefs::getInt("currentLevel"), 7);
    EXPECT_FLOAT_EQ(Prefs::getFloat("volume"), 0.25f);
    EXPECT_EQ(Prefs::getString("name"), "Zoë 椅子");
    // "name" holds a string here, so the int lookup returns 3.
    EXPECT_EQ(Prefs::getInt("name", 3), 3) << "a key of another type reads as the fallback";
    Prefs::deleteKey("volume");
    EXPECT_FALSE(Prefs::hasKey("volume"));
    Prefs::deleteAll();
    // Reloading shows that the deletion was saved too.
    Prefs::reload();
    EXPECT_FALSE(Prefs::hasKey("currentLevel"));
}

TEST(Prefs, DamagedFileStartsEmptyWithoutCrashing) {
    std::string dir = freshDir("prefs-damaged");
    Application::setDataPath(dir);
    ASSERT_TRUE(writeFileAtomic(joinPath(dir, "prefs.json"), "{\"currentLevel\": 3,,,"));
    Prefs::reload();
    EXPECT_EQ(Prefs::getInt("currentLevel", -1), -1);
    // A damaged file must not block later saves.
    Prefs::setInt("currentLevel", 4);
    Prefs::reload();
    EXPECT_EQ(Prefs::getInt("currentLevel"), 4);
}

TEST(FileIo, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
    std::string dir = freshDir("atomic");
    std::string path = joinPath(dir, "f.bin");
    ASSERT_TRUE(writeFileAtomic(path, "first"));
    ASSERT_TRUE(writeFileAtomic(path, "2nd"));
    // The second text is shorter, so writing over the first in place would leave "2ndst".
    EXPECT_EQ(readFile(path).value_or(""), "2nd");
    EXPECT_FALSE(fileExists(path + ".tmp"));
    // Missing parent folders are not created.
    EXPECT_FALSE(writeFileAtomic(joinPath(dir, "missing/sub/f.bin"), "x")) << "failure is reported";
}
