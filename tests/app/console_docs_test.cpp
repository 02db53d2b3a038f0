// docs/console.md documents every console command the game registers: each
// has a row in one of its "| Command | Effect |" tables.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "engine/platform/runtime.h"
#include "game/game_setup.h"
#include "samples/samples.h"

namespace {

// Command names in the first cell of the rows of every command table.
std::set<std::string> documentedCommands(std::istream& doc) {
    std::set<std::string> out;
    bool inCommandTable = false;
    for (std::string line; std::getline(doc, line);) {
        if (line.rfind("|", 0) != 0) {
            inCommandTable = false;
            continue;
        }
        if (line.rfind("| Command |", 0) == 0) {
            inCommandTable = true;
            continue;
        }
        if (!inCommandTable) continue;
        // The first cell ends at the first '|' not written as "\|".
        size_t end = 1;
        while ((end = line.find('|', end)) != std::string::npos && line[end - 1] == '\\') ++end;
        const std::string cell = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        // Each code span in it names a command by its first word.
        for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open + 1)) {
            size_t close = cell.find('`', open + 1);
            if (close == std::string::npos) break;
            std::string span = cell.substr(open + 1, close - open - 1);
            out.insert(span.substr(0, span.find(' ')));
            open = close;
        }
    }
    return out;
}

}  // namespace

TEST(ConsoleDocs, EveryRegisteredCommandHasARowInConsoleMd) {
    tp::RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    tp::Runtime runtime(o);
    tp::registerSamples(runtime.world());
    tetrapod::registerGame(runtime);

    std::ifstream doc(std::string(TETRAPOD_SOURCE_DIR) + "/docs/console.md");
    ASSERT_TRUE(doc) << "docs/console.md";
    const std::set<std::string> documented = documentedCommands(doc);
    ASSERT_TRUE(documented.count("help")) << "the command tables are found";

    std::string missing;
    for (const std::string& name : runtime.console().commandNames())
        if (!documented.count(name)) missing += " " + name;
    EXPECT_EQ(missing, "") << "docs/console.md has no row in a \"| Command | Effect |\" table for:" << missing;
}
