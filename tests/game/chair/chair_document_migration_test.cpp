// The action document built into the binary from its JSON file matches the one
// the game wrote out in code: same maps, actions, ids and bindings, so stored
// binding overrides (matched by binding id) keep their meaning.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/chair/ChairControlDocument.h"

TEST(ChairDocumentMigration, EmbeddedFileEqualsTheDocumentInCode) {
    std::string_view inCode = tetrapod::ChairControlDocument();
    std::string_view embedded = tetrapod::embeddedChairControlDocument();
    ASSERT_FALSE(embedded.empty());
    EXPECT_EQ(nlohmann::json::parse(inCode), nlohmann::json::parse(embedded));
    // Byte for byte, apart from the line break that opened the raw text.
    ASSERT_EQ(inCode.front(), '\n');
    EXPECT_EQ(inCode.substr(1), embedded);
}
