// The data folder: an unusable one is said at once.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "support/temp_dir.h"

// Points the data path below a plain file, where no folder can be made, and expects exactly one
// error that names the full path.
TEST(DataFolder, OneThatCannotBeCreatedIsLogged) {
    const std::string dir = tp::testing::freshTempDir("data-folder-blocked");
    std::ofstream(dir + "/file") << "x";
    std::vector<std::string> errors;
    tp::Log::setPrintToStderr(false);
    int id = tp::Log::addListener([&](tp::LogLevel l, std::string_view t) {
        if (l == tp::LogLevel::Error) errors.emplace_back(t);
    });
    tp::Application::setDataPath(dir + "/file/data");  // runs through a plain file
    // The listener refers to local variables, and a failed ASSERT returns at once, so it is
    // removed first.
    tp::Log::removeListener(id);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot create the data folder " + dir + "/file/data"), std::string::npos) << errors[0];
    tp::Application::setDataPath(tp::testing::freshTempDir("data-folder-after"));
}
