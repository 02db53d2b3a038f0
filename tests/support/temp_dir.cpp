/*
 * Makes one unique scratch folder per process and hands out emptied subfolders of it, while a
 * gtest environment registered during static initialisation moves the data path there before the
 * tests and deletes the tree afterwards.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/prefs.h"

namespace fs = std::filesystem;

namespace tp::testing {

const std::string& processTempDir() {
    static const std::string dir = [] {
        const char* base = std::getenv("TETRAPOD_TEST_TMP");
        fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path() / "tetrapod-tests";
        fs::create_directories(root);
        std::string pattern = (root / "run-XXXXXX").string();
        // mkdtemp replaces the X's in place, so `pattern` then holds the real folder name.
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return dir;
}

std::string freshTempDir(const std::string& name) {
    fs::path p = fs::path(processTempDir()) / name;
    // A repeated name wipes what the earlier caller left there.
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

namespace {
// Points the data folder at the process's scratch folder before any test runs.
class TempDataEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        Application::setDataPath(freshTempDir("data"));
        Prefs::reload();
    }
    void TearDown() override {
        std::error_code ec;
        // Even an empty value keeps the folder; `ec` stops a failed delete from throwing.
        if (!std::getenv("TETRAPOD_KEEP_TEST_TMP")) fs::remove_all(processTempDir(), ec);
    }
};
// gtest owns and deletes the environment.
[[maybe_unused]] auto* const g_env = ::testing::AddGlobalTestEnvironment(new TempDataEnvironment);
}  // namespace

}  // namespace tp::testing
