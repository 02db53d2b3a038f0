// Rebinding the ten chair keys: what is stored in the player record, what is
// saved, and what the controller's actions and the menus end up bound to.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/file_io.h"
#include "engine/input/input.h"
#include "game/chair/KeyRebinding.h"
#include "game/content/sandbox/ChallengeLabel.h"
#include "support/temp_dir.h"
#include "game/menu/PlayerDataControl.h"

using namespace tetrapod;
namespace fs = std::filesystem;

namespace {

std::string entry(int key, const char* path) {
    auto kb = keybind::fromJson(ChairControl::defaultRemapping(key));
    kb->bindings[0].path = path;
    return kb->toJson();
}

const std::string& keyboardPathOf(const ChairControl& c, int key) {
    return c.rebindableAction(key)->bindings()[size_t(c.keyboardBinding(key))].effectivePath();
}

std::string storedPath(int key) {
    auto kb = keybind::fromJson((*PlayerDataControl::playerdata.remapping)[size_t(key)]);
    return kb ? kb->bindings[0].path : "<damaged>";
}

struct RebindTest : ::testing::Test {
    void SetUp() override {
        dir = tp::testing::freshTempDir("rebind");
        tp::Application::setDataPath(dir.string());
        tp::Input::reset();
        PlayerDataControl::reset();
        PlayerDataControl::Load();  // a fresh process's first run
        PlayerDataControl::playerdata.remapping = ChairControl::defaultRemapping();
        controls = std::make_unique<ChairControl>();
        rebinding = std::make_unique<KeyRebinding>(*controls);
        rebinding->showkey = [this] { ++labelRefreshes; };
        rebinding->loadStoredOverrides();
    }
    void TearDown() override {
        rebinding.reset();
        controls.reset();
        tp::Input::reset();
        PlayerDataControl::playerdata = PlayerData{};
    }
    void tap(const std::string& path) {
        int source = path.rfind("<Gamepad>", 0) == 0 ? tp::kSourceGamepad0 : tp::kSourceKeyboard;
        tp::Input::queueControl(path, true, source);
        frame(0.02);
        tp::Input::queueControl(path, false, source);
        frame(0.02);
    }
    void frame(double dt) { tp::Input::update(now += dt); }
    // Presses a key for rebinding and lets the 0.1 s wait run out.
    void choose(const std::string& path) {
        tap(path);
        frame(0.2);
    }
    bool saved() const { return fs::exists(dir / "save.sa") && fs::exists(dir / "savebackup.sa"); }
    const std::string& keyboardPath(int key) { return keyboardPathOf(*controls, key); }

    fs::path dir;
    double now = 0;
    std::unique_ptr<ChairControl> controls;
    std::unique_ptr<KeyRebinding> rebinding;
    int labelRefreshes = 0;
};

}  // namespace

TEST_F(RebindTest, RebindingToAnotherActionsKeySwapsBothEntries) {
    rebinding->keyrebind(1);  // LFF, default w
    choose("<Keyboard>/q");   // LBF's key
    EXPECT_EQ(storedPath(1), "<Keyboard>/q");
    EXPECT_EQ(storedPath(0), "<Keyboard>/w") << "LBF takes over LFF's previous key";
    EXPECT_EQ(keyboardPath(1), "<Keyboard>/q");
    EXPECT_EQ(keyboardPath(0), "<Keyboard>/w") << "both actions change at once";
    EXPECT_EQ(labelRefreshes, 1);
    EXPECT_EQ(KeyRebinding::keyLabel(0), "W");
    EXPECT_TRUE(saved());

    // The stored texts keep the record layout and their own identifiers.
    EXPECT_EQ((*PlayerDataControl::playerdata.remapping)[0], entry(0, "<Keyboard>/w"));
    EXPECT_EQ((*PlayerDataControl::playerdata.remapping)[1], entry(1, "<Keyboard>/q"));

    // The record reloaded from disk gives a new controller the same keys.
    PlayerDataControl::playerdata = PlayerData{};
    PlayerDataControl::Load();
    ChairControl fresh;
    KeyRebinding::loadStoredOverrides(fresh);
    EXPECT_EQ(keyboardPathOf(fresh, 1), "<Keyboard>/q");
    EXPECT_EQ(keyboardPathOf(fresh, 0), "<Keyboard>/w");
}

TEST_F(RebindTest, AFreeKeyChangesOnlyTheReboundEntry) {
    auto before = *PlayerDataControl::playerdata.remapping;
    rebinding->keyrebind(8);
    choose("<Keyboard>/x");
    auto after = *PlayerDataControl::playerdata.remapping;
    EXPECT_EQ(storedPath(8), "<Keyboard>/x");
    after[8] = before[8];
    EXPECT_EQ(after, before);
}

TEST_F(RebindTest, GamepadChoiceIsNotStoredButTheRecordIsSaved) {
    PlayerDataControl::playerdata.remapping->at(3) = entry(3, "<Keyboard>/z");
    rebinding->loadStoredOverrides();
    auto before = *PlayerDataControl::playerdata.remapping;
    rebinding->keyrebind(3);
    choose("<Gamepad>/buttonSouth");
    EXPECT_EQ(*PlayerDataControl::playerdata.remapping, before);
    EXPECT_TRUE(saved());
    EXPECT_EQ(keyboardPath(3), "<Keyboard>/z") << "the stored override replaces the gamepad choice";
    EXPECT_EQ(labelRefreshes, 1);

    // An empty entry has nothing to restore: the gamepad control stays until the controller is re-created.
    PlayerDataControl::playerdata.remapping->at(4) = "";
    rebinding->keyrebind(4);
    choose("<Gamepad>/buttonNorth");
    EXPECT_EQ(keyboardPath(4), "<Gamepad>/buttonNorth");
    EXPECT_EQ((*PlayerDataControl::playerdata.remapping)[4], "");
}

TEST_F(RebindTest, ASecondRequestAbandonsTheFirst) {
    rebinding->keyrebind(1);
    auto first = rebinding->rebindOperation;
    rebinding->keyrebind(2);
    EXPECT_TRUE(first->disposed());
    choose("<Keyboard>/x");
    EXPECT_EQ(storedPath(1), "<Keyboard>/w");
    EXPECT_EQ(storedPath(2), "<Keyboard>/x");
    EXPECT_EQ(labelRefreshes, 1);
    EXPECT_TRUE(rebinding->rebindOperation->disposed()) << "a finished operation is disposed";
}

TEST_F(RebindTest, EnabledMapEscapeAndBadKeysStoreNothing) {
    controls->Chair.Enable();
    rebinding->keyrebind(0);
    choose("<Keyboard>/x");
    EXPECT_FALSE(saved()) << "the platform refuses to rebind an enabled action";
    controls->Chair.Disable();

    rebinding->keyrebind(0);
    choose("<Keyboard>/escape");
    EXPECT_FALSE(saved());
    EXPECT_TRUE(rebinding->rebindOperation->canceled());

    rebinding->keyrebind(10);
    rebinding->keyrebind(-1);
    // Key 0's entry re-applies to LBF, so a choice made on another action is refused.
    rebinding->RemapButtonClicked(controls->Chair.Menu(), 0);
    rebinding->RemapButtonClicked(controls->Chair.LFF(), 0);
    choose("<Keyboard>/x");
    EXPECT_EQ(storedPath(0), "<Keyboard>/q");
    EXPECT_EQ(storedPath(1), "<Keyboard>/w");
    EXPECT_EQ(labelRefreshes, 0);
}

TEST_F(RebindTest, MenuInstancesKeepDefaultsWhileTheChairCarriesOverrides) {
    PlayerDataControl::playerdata.remapping->at(1) = entry(1, "<Keyboard>/k");
    rebinding->loadStoredOverrides();
    ChairControl menus;  // a menu's own instance: nobody loads overrides into it
    EXPECT_EQ(keyboardPath(1), "<Keyboard>/k");
    EXPECT_EQ(keyboardPathOf(menus, 1), "<Keyboard>/w");
    for (auto& m : menus.maps())
        for (auto& a : m->actions())
            for (auto& b : a->bindings()) EXPECT_FALSE(b.hasOverride()) << a->qualifiedName();
}

TEST_F(RebindTest, DamagedOrMissingEntriesFallBackToDefaults) {
    auto& r = *PlayerDataControl::playerdata.remapping;
    r[0] = "{not json";
    r[2] = R"({"bindings":[]})";
    controls->Chair.LBF().applyBindingOverride(controls->keyboardBinding(0), "<Keyboard>/m");
    rebinding->loadStoredOverrides();
    EXPECT_EQ(keyboardPath(0), "<Keyboard>/m") << "a damaged entry changes nothing";

    // The damaged entry takes no part in the swap; the rebound one hands over its default key.
    rebinding->keyrebind(2);
    choose("<Keyboard>/q");
    EXPECT_EQ(storedPath(2), "<Keyboard>/q");
    EXPECT_EQ(r[0], "{not json");

    // No array at all (first-run screen skipped): it is created from the defaults.
    PlayerDataControl::playerdata.remapping.reset();
    rebinding->keyrebind(5);
    choose("<Keyboard>/w");  // LFF's default key: a swap with entry 1
    ASSERT_TRUE(PlayerDataControl::playerdata.remapping);
    EXPECT_EQ(storedPath(5), "<Keyboard>/w");
    EXPECT_EQ(storedPath(1), "<Keyboard>/s");
    EXPECT_EQ(storedPath(9), "<Keyboard>/h");
}

// A label that names keys ("{LBF}") shows the keys in force: the default,
// a rebinding, and the default again for an empty or damaged entry.
TEST_F(RebindTest, LabelsNamingKeysFollowTheRebinding) {
    const std::string walk = "Walk: {LBF}+{RFF}, then {LFF}+{RBF} {nothing} {";
    EXPECT_EQ(tetrapod::ChallengeLabel::withKeys(walk), "Walk: Q+E, then W+R {nothing} {");
    rebinding->keyrebind(0);
    choose("<Keyboard>/z");
    EXPECT_EQ(tetrapod::ChallengeLabel::withKeys(walk), "Walk: Z+E, then W+R {nothing} {");
    auto& r = *PlayerDataControl::playerdata.remapping;
    r[0] = "";
    r[2] = "{not json";
    EXPECT_EQ(tetrapod::ChallengeLabel::withKeys("{LBF}{RFF}{Ability2}"), "QEH");
    PlayerDataControl::playerdata.remapping.reset();
    EXPECT_EQ(tetrapod::ChallengeLabel::withKeys("{LBB}"), "A");
}
