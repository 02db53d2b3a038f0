// Action documents, button actions, composites, the initial-state check and
// binding overrides, driven through the platform's real delivery path.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/control_events.h"
#include "input_fixture.h"

using namespace tp;
using namespace inputtest;

namespace {

// Input is global state, so it is reset on both sides of a test; a control left pressed would
// otherwise leak into the next one. The map starts disabled, and each test decides when to enable
// it, because the moment of enabling changes what is reported.
struct ActionTest : ::testing::Test {
    void SetUp() override {
        Input::reset();
        asset = InputActionAsset::fromJson(kDoc);
        map = asset->findActionMap("Play", true);
        rec.attach(*asset);
    }
    void TearDown() override { Input::reset(); }
    std::unique_ptr<InputActionAsset> asset;
    InputActionMap* map = nullptr;
    Recorder rec;
    Driver drive;
};

// Parses a fresh copy of the document on each call, so one case's damage does not carry over into
// another.
std::string mutate(const std::function<void(nlohmann::json&)>& fn) {
    auto doc = nlohmann::json::parse(kDoc);
    fn(doc);
    return doc.dump();
}

}  // namespace

TEST(ActionDocument, MalformedDocumentsAreRefusedWithTheReason) {
    // Each case breaks the good document in one place, and reason is a piece of text the error
    // must contain. Erasing binding 3 removes the composite b4 and leaves its parts b5 and b6
    // without an owner. Renaming the second action to "jump" clashes with "Jump", so action names
    // are compared without regard to case.
    struct Case {
        const char* what;
        std::string doc;
        const char* reason;
    } cases[] = {
        {"not JSON", "{\"maps\": [", "not valid JSON"},
        {"map without name", mutate([](auto& d) { d["maps"][0].erase("name"); }), "missing \"name\""},
        {"binding of a missing action", mutate([](auto& d) { d["maps"][0]["bindings"][0]["action"] = "Nope"; }), "Nope"},
        {"part without composite", mutate([](auto& d) { d["maps"][0]["bindings"].erase(3); }), "without its composite"},
        {"unknown composite", mutate([](auto& d) { d["maps"][0]["bindings"][3]["path"] = "TwoModifiers"; }), "TwoModifiers"},
        {"unsupported interaction", mutate([](auto& d) { d["maps"][0]["actions"][0]["interactions"] = "Hold"; }), "Hold"},
        {"unknown action type", mutate([](auto& d) { d["maps"][0]["actions"][0]["type"] = "Toggle"; }), "Toggle"},
        {"duplicate action", mutate([](auto& d) { d["maps"][0]["actions"][1]["name"] = "jump"; }), "twice"},
    };
    for (auto& c : cases) {
        try {
            // Has to throw InputError; coming back normally means the bad document was accepted.
            InputActionAsset::fromJson(c.doc);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST_F(ActionTest, LookupsByNameAndIdAndHardFailures) {
    EXPECT_EQ(asset->findActionMap("11111111-0000-4000-8000-000000000001"), map);
    // The same action is reached by "map/action" from the asset and by its id from the map.
    EXPECT_EQ(asset->findAction("Play/Combo"), map->findAction("a3"));
    int index = -1;
    EXPECT_EQ(asset->findBinding("b6", index), map->findAction("Combo"));
    // The index counts within the action's own bindings: b4 is 0, b5 is 1 and b6 is 2, although b6
    // stands at 5 in the map's list.
    EXPECT_EQ(index, 2) << "composite, then its parts, in document order";
    // With true as second argument a failed lookup throws; without it the result is null, as the
    // last check shows.
    EXPECT_THROW(asset->findActionMap("Menu", true), InputError);
    EXPECT_THROW(map->findAction("Duck", true), InputError);
    EXPECT_EQ(map->findAction("Duck"), nullptr);
}

TEST_F(ActionTest, ButtonPerformsOnPressAndCancelsOnRelease_OncePerAction) {
    std::vector<int> order;
    auto& jump = *map->findAction("Jump");
    // Two handlers on one event, besides the recorder's, to show that they add up and do not
    // replace each other.
    jump.onPerformed([&](auto&) { order.push_back(1); });
    jump.onPerformed([&](auto&) { order.push_back(2); });
    map->Enable();
    drive.press("<Keyboard>/space");
    drive.press("<Gamepad>/buttonSouth", kSourceGamepad0);  // second control of the same action
    // The action is cancelled when its last held control goes up, so this release passes without a
    // "Jump-".
    drive.release("<Keyboard>/space");
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"Jump+"})) << "still held through the gamepad";
    drive.release("<Gamepad>/buttonSouth", kSourceGamepad0);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"Jump-"}));
    EXPECT_EQ(order, (std::vector<int>{1, 2})) << "handlers run in the order attached";
}

TEST_F(ActionTest, DisabledMapReportsNothingAndDisablingCancelsWhatIsHeld) {
    drive.press("<Keyboard>/space");
    drive.release("<Keyboard>/space");
    EXPECT_TRUE(rec.take().empty());
    map->Enable();
    drive.press("<Mouse>/leftButton", kSourceMouse);
    // Disabling cancels the held action at once. The button's real release further down must
    // therefore not add a second "Fire-".
    map->Disable();
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"Fire+", "Fire-"}));
    drive.release("<Mouse>/leftButton", kSourceMouse);
    EXPECT_TRUE(rec.take().empty());
    EXPECT_FALSE(map->enabled());
}

TEST_F(ActionTest, InitialStateCheckDecidesWhetherAHeldControlCounts) {
    drive.press("<Keyboard>/space");  // Jump: check off
    drive.press("<Keyboard>/q");      // Held: check on
    map->Enable();
    EXPECT_TRUE(rec.take().empty()) << "reported at the next input update, not inside Enable";
    drive.frame();
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"Held+"}));
    drive.release("<Keyboard>/space");
    EXPECT_TRUE(rec.take().empty()) << "a control held before enabling is not released either";
    // The ignored hold ended with the release above, so this is a fresh press and performs the
    // action as usual.
    drive.press("<Keyboard>/space");
    drive.release("<Keyboard>/q");
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"Jump+", "Held-"}));
}

// A map enabled between frames sees the presses still waiting in the queue
// and a console press right after it, with no frame run in between.
TEST_F(ActionTest, MapEnabledBeforeDeliverySeesTheWaitingPress) {
    // Queued while the map is still disabled; what counts is the map's state when the change is
    // delivered.
    Input::queueControl("<Keyboard>/space", true, kSourceKeyboard);
    map->Enable();
    // Since no frame runs, the space press has to be delivered ahead of this one, which keeps the
    // two in the order they were made.
    Input::deliverNow(ControlPaths::find("<Mouse>/leftButton"), true, kSourceConsole);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"Jump+", "Fire+"}));
}

TEST_F(ActionTest, CompositeFiresOnlyWhenTheButtonIsPressedWithTheModifierHeld) {
    map->Enable();
    const int pad = kSourceGamepad0;
    drive.press("<Gamepad>/dpad/down", pad);
    drive.press("<Gamepad>/dpad/right", pad);  // modifier after the button: nothing
    drive.release("<Gamepad>/dpad/down", pad);
    EXPECT_TRUE(rec.take().empty());
    // The modifier is still down from before, so this time the order is right and the action
    // performs.
    drive.press("<Gamepad>/dpad/down", pad);
    // Ends the action while the button is still held; the button's own release then has nothing
    // left to cancel.
    drive.release("<Gamepad>/dpad/right", pad);  // letting the modifier go ends it
    drive.release("<Gamepad>/dpad/down", pad);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"Combo+", "Combo-"}));
}

TEST_F(ActionTest, EventsOfOneFrameReachHandlersAndTheBusInOrder) {
    map->Enable();
    std::vector<std::string> seen;
    map->findAction("Jump")->onPerformed([&](auto&) { seen.push_back("Jump+"); });
    map->findAction("Fire")->onPerformed([&](auto&) { seen.push_back("Fire+"); });
    map->findAction("Fire")->onCancelled([&](auto&) { seen.push_back("Fire-"); });
    // The listener refers to a local vector, so it has to be removed by this id before the test
    // returns.
    int id = ControlEvents::addListener([&](const ControlEvent& e) { seen.push_back(e.path + (e.pressed ? " down" : " up")); });
    Input::queueControl("<Mouse>/leftButton", true, kSourceMouse);
    Input::queueControl("<Keyboard>/space", true, kSourceKeyboard);
    // Press and release of the same button fall into one frame. Both must arrive, in queue order,
    // and not be merged into "nothing changed".
    Input::queueControl("<Mouse>/leftButton", false, kSourceMouse);
    EXPECT_TRUE(seen.empty()) << "nothing before the frame's update";
    drive.frame();
    ControlEvents::removeListener(id);
    // For each change the action handlers run first and the bus listener second, before the next
    // change is looked at.
    EXPECT_EQ(seen, (std::vector<std::string>{"Fire+", "<Mouse>/leftButton down", "Jump+", "<Keyboard>/space down",
                                              "Fire-", "<Mouse>/leftButton up"}));
}

TEST_F(ActionTest, OverridesExportInTheRecordLayoutAndLoadByBindingId) {
    auto& jump = *map->findAction("Jump");
    EXPECT_EQ(jump.saveBindingOverridesAsJson(), R"({"bindings":[]})");
    // Index 1 is the binding b2. The path is stored in its canonical spelling, so "<keyboard>/X"
    // is exported as "<Keyboard>/x".
    ASSERT_TRUE(jump.applyBindingOverride(1, "<keyboard>/X"));
    EXPECT_EQ(jump.saveBindingOverridesAsJson(),
              R"({"bindings":[{"action":"Play/Jump","id":"b2","path":"<Keyboard>/x","interactions":"","processors":""}]})");

    map->Enable();
    // The binding's original key: it must do nothing now, so the one "Jump+" below comes from x.
    drive.press("<Keyboard>/space");
    drive.press("<Keyboard>/x");
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"Jump+"})) << "the override replaces the path";
    drive.release("<Keyboard>/x");
    drive.release("<Keyboard>/space");
    rec.take();

    // Loading replaces existing overrides; entries of other bindings are ignored.
    ASSERT_TRUE(jump.loadBindingOverridesFromJson(
        R"({"bindings":[{"action":"Play/Jump","id":"b1","path":"<Gamepad>/buttonNorth"},{"id":"b7","path":"<Keyboard>/z"}]})"));
    EXPECT_EQ(jump.bindings()[0].effectivePath(), "<Gamepad>/buttonNorth");
    // The earlier override to x is gone because the loaded text has no entry for b2, so the path
    // from the document applies again.
    EXPECT_EQ(jump.bindings()[1].effectivePath(), "<Keyboard>/space");
    // b7 belongs to Held, so its entry does not take effect when loaded through Jump.
    EXPECT_FALSE(map->findAction("Held")->bindings()[0].hasOverride());

    std::string error;
    // Four ways to be wrong: no JSON, an object where the list belongs, an unknown key and a
    // number as path. A text has to be checked in full before the present overrides are dropped,
    // or the last check in the loop would fail.
    for (const char* bad : {"not json", R"({"bindings":{}})", R"({"bindings":[{"id":"b2","path":"<Keyboard>/nokey"}]})",
                            R"({"bindings":[{"id":"b2","path":7}]})"}) {
        EXPECT_FALSE(jump.loadBindingOverridesFromJson(bad, true, &error)) << bad;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(jump.bindings()[0].effectivePath(), "<Gamepad>/buttonNorth") << "a bad text loses nothing: " << bad;
    }
    EXPECT_FALSE(jump.applyBindingOverride(1, "<Keyboard>/nokey"));
    // Jump has two bindings, so index 9 is out of range and is refused without throwing.
    EXPECT_FALSE(jump.applyBindingOverride(9, "<Keyboard>/a"));
    jump.removeAllBindingOverrides();
    EXPECT_EQ(jump.saveBindingOverridesAsJson(), R"({"bindings":[]})");
}

TEST(ControlPaths, KnownPathsAreCaseInsensitiveAndCanonical) {
    // These paths are already spelled canonically and must come back unchanged; the mixed-case one
    // below has to be corrected.
    for (const char* p : {"<Keyboard>/q", "<Keyboard>/space", "<Keyboard>/leftArrow", "<Keyboard>/escape",
                          "<Keyboard>/enter", "<Keyboard>/backspace", "<Keyboard>/7", "<Keyboard>/f11",
                          "<Keyboard>/leftShift", "<Keyboard>/semicolon", "<Mouse>/middleButton",
                          "<Gamepad>/leftTrigger", "<Gamepad>/dpad/up", "<Gamepad>/buttonWest", "<Gamepad>/start",
                          "<Gamepad>/rightStickPress"})
        EXPECT_EQ(ControlPaths::canonical(p), p);
    EXPECT_EQ(ControlPaths::canonical("<GAMEPAD>/DPAD/LEFT"), "<Gamepad>/dpad/left");
    // A device without a control name and a device without its angle brackets both count as
    // unknown.
    EXPECT_EQ(ControlPaths::find("<Keyboard>/"), kNoControl);
    EXPECT_EQ(ControlPaths::find("Keyboard/q"), kNoControl);
    EXPECT_TRUE(ControlPaths::hasPrefix("<Mouse>/leftButton", "<mouse>"));
}
