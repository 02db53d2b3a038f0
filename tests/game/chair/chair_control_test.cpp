// The ChairControl action set: the document's content and what its two maps
// report when driven through the input platform.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/input/input.h"
#include "engine/events/event_pump.h"
#include "engine/platform/runtime.h"
#include "engine/ui/console_window.h"
#include "engine/ui/ui_system.h"
#include "game/chair/ChairControl.h"
#include "game/chair/ChairControlDocument.h"

using namespace tetrapod;

namespace {

// Plays the part of the input devices. Each change is queued and then processed by an update of
// its own, 1/60 s after the last, so a press and its release never fall into the same update. The
// ASSERT inside set() leaves only set(), and the calling test goes on after recording the failure.
struct Pad {
    double now = 0;
    void set(const std::string& path, bool pressed) {
        // Whatever does not start with <Gamepad> is sent as keyboard input.
        int source = path.rfind("<Gamepad>", 0) == 0 ? tp::kSourceGamepad0 : tp::kSourceKeyboard;
        ASSERT_TRUE(tp::Input::queueControl(path, pressed, source)) << path;
        tp::Input::update(now += 1.0 / 60);
    }
    void tap(const std::string& path) {
        set(path, true);
        set(path, false);
    }
};

// Lists an action's bindings in their stored order. A composite is marked by a prefix, and its
// parts follow as entries of their own, so ButtonWithOneModifier takes three places in the list.
std::vector<std::string> paths(const tp::InputAction& a) {
    std::vector<std::string> out;
    for (auto& b : a.bindings()) out.push_back(b.isComposite ? "composite:" + b.path : b.effectivePath());
    return out;
}

// Records what the actions report, as "Map/Action+" when performed and "Map/Action-" when
// cancelled. The listeners hold the address of this object, so after attach() it must stay where
// it is for as long as input is driven.
struct Log {
    std::vector<std::string> lines;
    void attach(ChairControl& c) {
        for (auto& m : c.maps())
            for (auto& a : m->actions()) {
                // The name is copied into both listeners, as this local is gone by the time they
                // run.
                std::string n = m->name() + "/" + a->name();
                a->onPerformed([this, n](auto&) { lines.push_back(n + "+"); });
                a->onCancelled([this, n](auto&) { lines.push_back(n + "-"); });
            }
    }
    // Hands over the lines and leaves the list empty, so each check sees only what came after the
    // last one.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

// Input state is static, so it is reset on both sides of a test: a control left down would
// otherwise carry over into the next.
struct ChairControlTest : ::testing::Test {
    void SetUp() override { tp::Input::reset(); }
    void TearDown() override { tp::Input::reset(); }
    Pad pad;
};

}  // namespace

TEST_F(ChairControlTest, DocumentHoldsBothMapsWithTheirBindingsInOrder) {
    ChairControl c;
    ASSERT_EQ(c.maps().size(), 2u);
    EXPECT_EQ(c.asset().name(), "ChairControl");
    EXPECT_TRUE(c.controlSchemes().empty());
    EXPECT_EQ(c.Chair.map().id(), "5ab4cb10-f273-4d62-8454-3825289b7371");
    EXPECT_EQ(c.Menu.map().id(), "c8e14800-8d66-41f2-8d5c-819ac079c7ca");

    using V = std::vector<std::string>;
    // Each row refers to an action inside `c`, and the order of its bindings is part of what is
    // checked.
    struct Row {
        tp::InputAction& action;
        V bindings;
    } rows[] = {
        {c.Chair.LBF(), {"<Gamepad>/leftTrigger", "<Keyboard>/q"}},
        {c.Chair.LFF(), {"<Gamepad>/leftShoulder", "<Keyboard>/w"}},
        {c.Chair.RFF(), {"<Gamepad>/rightShoulder", "<Keyboard>/e"}},
        {c.Chair.RBF(), {"<Gamepad>/rightTrigger", "<Keyboard>/r"}},
        {c.Chair.LBB(), {"<Gamepad>/dpad/left", "<Keyboard>/a"}},
        {c.Chair.LFB(), {"<Gamepad>/dpad/up", "<Keyboard>/s"}},
        {c.Chair.RFB(), {"<Gamepad>/buttonNorth", "<Keyboard>/d"}},
        {c.Chair.RBB(), {"<Gamepad>/buttonEast", "<Keyboard>/f"}},
        {c.Chair.Ability1(), {"<Gamepad>/buttonWest", "<Keyboard>/g", "<Mouse>/leftButton"}},
        {c.Chair.Ability2(), {"<Gamepad>/buttonSouth", "<Keyboard>/h", "<Mouse>/rightButton"}},
        {c.Chair.Menu(), {"<Gamepad>/start", "<Keyboard>/escape"}},
        {c.Chair.LockCam(), {"<Gamepad>/rightStickPress", "<Mouse>/middleButton"}},
        {c.Chair.SavePoint(),
         {"<Keyboard>/space", "composite:ButtonWithOneModifier", "<Gamepad>/dpad/right", "<Gamepad>/dpad/down"}},
        {c.Menu.left(), {"<Gamepad>/dpad/left", "<Keyboard>/leftArrow"}},
        {c.Menu.right(), {"<Gamepad>/dpad/right", "<Keyboard>/rightArrow"}},
        {c.Menu.back123(), {"<Gamepad>/buttonEast"}},
        {c.Menu.Back(), {"<Gamepad>/buttonEast", "<Keyboard>/backspace"}},
        {c.Menu.StartMenu(), {"<Gamepad>/start", "<Keyboard>/escape"}},
        {c.Menu.Confirm(), {"<Gamepad>/buttonSouth", "<Keyboard>/enter"}},
    };
    // A set drops duplicates, so one shared identifier would make the total fall short. The 19
    // actions are 13 in Chair and 6 in Menu; the 41 bindings are 30 and 11, with SavePoint's
    // composite and its two parts counted as three.
    std::set<std::string> ids;
    for (auto& r : rows) {
        EXPECT_EQ(paths(r.action), r.bindings) << r.action.qualifiedName();
        EXPECT_EQ(r.action.type(), tp::InputActionType::Button);
        EXPECT_EQ(r.action.expectedControlType(), "Button");
        EXPECT_FALSE(r.action.initialStateCheck());
        ids.insert(r.action.id());
        for (auto& b : r.action.bindings()) ids.insert(b.id);
    }
    EXPECT_EQ(ids.size(), 19u + 41u) << "every action and binding has its own identifier";

    // Map order of actions, and the Menu map's binding order as the document stands.
    V chairOrder, menuBindingOrder;
    for (auto& a : c.Chair.map().actions()) chairOrder.push_back(a->name());
    EXPECT_EQ(chairOrder, (V{"LBF", "LFF", "RFF", "RBF", "LBB", "LFB", "RFB", "RBB", "Ability1", "Ability2", "Menu",
                             "LockCam", "SavePoint"}));
    // The rows above look at one action at a time and cannot show how the bindings of different
    // actions follow one another, so this order is read from the document itself. Back, for
    // instance, comes after Confirm here.
    auto doc = nlohmann::json::parse(ChairControlDocument());
    for (auto& m : doc["maps"])
        if (m["name"] == "Menu")
            for (auto& b : m["bindings"]) menuBindingOrder.push_back(b["action"]);
    EXPECT_EQ(menuBindingOrder, (V{"left", "left", "right", "right", "back123", "StartMenu", "StartMenu", "Confirm",
                                   "Confirm", "Back", "Back"}));
    V savePointParts;
    for (auto& b : c.Chair.SavePoint().bindings()) savePointParts.push_back(b.name);
    // The composite's own entry must come directly before its Modifier and Button parts.
    EXPECT_EQ(savePointParts, (V{"", "Button With One Modifier", "Modifier", "Button"}));
}

// The build copies the file's bytes into the binary: every byte, in order.
TEST(ChairControlDocumentFile, BuiltInDocumentIsTheSourceFileByteForByte) {
    // Binary mode keeps line endings as they are on disk; a converted one would break the byte
    // comparison.
    std::ifstream in(std::string(TETRAPOD_SOURCE_DIR) + "/game/content/chairs/chair_actions.json", std::ios::binary);
    ASSERT_TRUE(in) << "the action document file";
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Guards the comparison below, which would also pass if both sides were empty.
    ASSERT_GT(file.size(), 1000u);
    EXPECT_EQ(std::string(ChairControlDocument()), file);
    // Reads one place past the view, which a string_view does not allow for in general; it works
    // only because the stored bytes are followed by a zero.
    EXPECT_EQ(ChairControlDocument().data()[ChairControlDocument().size()], '\0') << "ends in a zero past the view";
}

TEST_F(ChairControlTest, DefaultTextsNameTheFixedKeyboardBindings) {
    // The entry at index k is the keyboard binding's identifier for key number k, in step with
    // `names` and `defaults` below.
    const char* ids[] = {"a14aa427-3bd9-4ed6-9a30-4fcffbdfe037", "9a801465-2ca5-4c51-a7bb-a0333b81ce69",
                         "4cd1de1f-6a36-43c7-b9db-d641725f54eb", "1788a14a-8a12-4c50-9f7f-955d502c0db2",
                         "29475ab5-963a-4687-a19f-bc50bece35f0", "893c703e-402a-4ff8-9dfe-772588c7c2d1",
                         "4a76d01d-484a-42ec-beab-58969162863a", "4bfe08bf-fa16-435d-accf-c8332d1337d7",
                         "1c7e01c4-8c40-4501-bd32-af16d9819e15", "0d071e25-f759-4cdf-8733-21898ca2494e"};
    // Key number 1 is LFF, so the text carries the second identifier and the W key. The whole
    // string is compared, which fixes the field order and spacing too.
    EXPECT_EQ(ChairControl::defaultRemapping(1),
              R"({"bindings":[{"action":"Chair/LFF","id":"9a801465-2ca5-4c51-a7bb-a0333b81ce69","path":"<Keyboard>/w","interactions":"","processors":""}]})");
    ChairControl c;
    auto defaults = ChairControl::defaultRemapping();
    ASSERT_EQ(defaults.size(), 10u);
    const char* names[] = {"LBF", "LFF", "RFF", "RBF", "LBB", "LFB", "RFB", "RBB", "Ability1", "Ability2"};
    for (int k = 0; k < 10; ++k) {
        tp::InputAction& a = *c.rebindableAction(k);
        EXPECT_EQ(a.name(), names[k]) << "key numbers are stored: their order never changes";
        // The result is an index into the action's own bindings, and it is negative when there is
        // none, so it has to be checked before it is used as a subscript.
        ASSERT_GE(c.keyboardBinding(k), 0) << a.name();
        const tp::InputBinding& keyboard = a.bindings()[size_t(c.keyboardBinding(k))];
        EXPECT_EQ(keyboard.id, ids[k]) << a.name();
        EXPECT_EQ(keyboard.path.rfind("<Keyboard>/", 0), 0u) << a.name();
        // `keyboard` refers to the live binding, so the path is copied before the override is
        // loaded and then compared with what the same binding reports afterwards.
        std::string keyboardPath = keyboard.path;
        ASSERT_TRUE(a.loadBindingOverridesFromJson(defaults[size_t(k)]));
        EXPECT_EQ(keyboard.effectivePath(), keyboardPath) << "a default text re-states the default key";
        EXPECT_EQ(a.saveBindingOverridesAsJson(), defaults[size_t(k)]) << "and exports in the same layout";
    }
    // Key numbers run from 0 to 9; one past either end gives null, or -1 for the binding index,
    // and not an exception.
    EXPECT_EQ(c.rebindableAction(10), nullptr);
    EXPECT_EQ(c.rebindableAction(-1), nullptr);
    EXPECT_EQ(c.keyboardBinding(10), -1);
}

TEST_F(ChairControlTest, DamagedDocumentOrOneMissingWhatTheGameUsesFailsCreationNamingIt) {
    using nlohmann::json;
    // The explicit reference return type matters: without it the lambda would return a copy, and
    // edits would never reach `doc`. A wrong map name is a mistake in the test itself, so it
    // throws a type that the loop below does not catch.
    auto mapOf = [](json& doc, const char* name) -> json& {
        for (auto& m : doc["maps"])
            if (m["name"] == name) return m;
        throw std::logic_error(name);
    };
    // Removes an action and its bindings; a null action removes the whole map.
    auto without = [&](const char* map, const char* action) {
        // Each call parses a fresh copy, so the damage done for one case does not show up in
        // another.
        auto doc = json::parse(ChairControlDocument());
        if (!action) {
            auto& maps = doc["maps"];
            for (size_t i = 0; i < maps.size(); ++i)
                if (maps[i]["name"] == map) maps.erase(i);
            return doc.dump();
        }
        json& m = mapOf(doc, map);
        // The kept entries are gathered in new arrays, as erasing while looping over the old ones
        // would upset the loop. The action's bindings go with it, so that the missing action is
        // the only thing left to complain about and not a binding that points nowhere.
        json acts = json::array(), bindings = json::array();
        for (auto& a : m["actions"])
            if (a["name"] != action) acts.push_back(a);
        for (auto& b : m["bindings"])
            if (b["action"] != action) bindings.push_back(b);
        m["actions"] = acts;
        m["bindings"] = bindings;
        return doc.dump();
    };
    // LFB keeps only its gamepad binding: nothing for a player to rebind.
    auto noKeyboard = [&] {
        // LFB itself stays in the map, so this case fails on the missing keyboard binding and not
        // on a missing action.
        auto doc = json::parse(ChairControlDocument());
        json& m = mapOf(doc, "Chair");
        json bindings = json::array();
        for (auto& b : m["bindings"])
            if (b["action"] != "LFB" || b["path"].get<std::string>().rfind("<Keyboard>", 0) != 0) bindings.push_back(b);
        m["bindings"] = bindings;
        return doc.dump();
    };
    // Cutting this text in half leaves its brackets open, which gives the invalid JSON case; "[]"
    // parses, but has the wrong type at the top.
    std::string text(ChairControlDocument());
    struct Case {
        std::string document;
        std::string named;  // the error message names it
    } cases[] = {
        {without("Menu", nullptr), "'Menu'"},
        {without("Chair", "RBB"), "'Chair/RBB'"},
        {without("Chair", "SavePoint"), "'Chair/SavePoint'"},
        {without("Menu", "back123"), "'Menu/back123'"},
        {noKeyboard(), "Chair/LFB"},
        {text.substr(0, text.size() / 2), "not valid JSON"},
        {"[]", "not a JSON object"},
    };
    // The message has to be looked at, so the exception is caught by hand. One of another type is
    // not caught here and fails the test as well.
    for (const Case& c : cases) {
        try {
            ChairControl controls(c.document);
            ADD_FAILURE() << "accepted a document without " << c.named;
        } catch (const tp::InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
    // The untouched document must still load, which shows that the failures above come from the
    // edits.
    EXPECT_NO_THROW(ChairControl{ChairControlDocument()});
}

TEST_F(ChairControlTest, MapsReportOnlyWhileEnabledAndInstancesShareNothing) {
    // Both instances listen to the same static input, so one key press reaches both, and only the
    // enabled maps decide which of them reports it.
    ChairControl chair, menu;
    Log chairLog, menuLog;
    chairLog.attach(chair);
    menuLog.attach(menu);
    chair.Chair.Enable();
    menu.Menu.Enable();
    EXPECT_FALSE(chair.Menu.enabled());
    EXPECT_FALSE(menu.Chair.enabled());

    pad.tap("<Keyboard>/w");
    pad.tap("<Gamepad>/dpad/left");  // LBB for the chair, left for the menu
    // In the menu, one press performs both actions and the release, in a later update, cancels
    // both; hence two "+" lines and then two "-" lines.
    pad.tap("<Gamepad>/buttonEast");  // RBB; back123 and Back both bound in the menu
    EXPECT_EQ(chairLog.take(), (std::vector<std::string>{"Chair/LFF+", "Chair/LFF-", "Chair/LBB+", "Chair/LBB-",
                                                         "Chair/RBB+", "Chair/RBB-"}));
    EXPECT_EQ(menuLog.take(), (std::vector<std::string>{"Menu/left+", "Menu/left-", "Menu/back123+", "Menu/Back+",
                                                        "Menu/back123-", "Menu/Back-"}));

    // An override on one instance leaves the other on its defaults.
    ASSERT_TRUE(chair.Chair.LFF().applyBindingOverride(chair.keyboardBinding(1), "<Keyboard>/x"));
    // The second instance must be listening to its Chair map for its silence to mean anything: it
    // stays quiet because its LFF is still on W, not because the map is off.
    menu.Chair.Enable();
    pad.tap("<Keyboard>/x");
    EXPECT_EQ(chairLog.take(), (std::vector<std::string>{"Chair/LFF+", "Chair/LFF-"}));
    EXPECT_TRUE(menuLog.take().empty());
}

TEST_F(ChairControlTest, SavePointComposite) {
    ChairControl c;
    Log log;
    log.attach(c);
    c.Chair.Enable();
    pad.tap("<Gamepad>/dpad/down");
    EXPECT_TRUE(log.take().empty()) << "the button alone is no save point";
    // The modifier is held with set(), not tap(), as it must still be down when the button
    // arrives.
    pad.set("<Gamepad>/dpad/right", true);
    std::vector<std::string> saved{"Chair/SavePoint+"};
    pad.set("<Gamepad>/dpad/down", true);
    // The log also covers the modifier's own press, so this shows that holding the modifier alone
    // reports nothing.
    EXPECT_EQ(log.take(), saved);
    // Letting go of the button ends the save point, and releasing the modifier afterwards adds no
    // second cancel. The space key then gives a full pair by itself.
    pad.set("<Gamepad>/dpad/down", false);
    pad.set("<Gamepad>/dpad/right", false);
    pad.tap("<Keyboard>/space");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"Chair/SavePoint-", "Chair/SavePoint+", "Chair/SavePoint-"}));
}

// Typing a command into the console window must not move a leg: the chair's
// keys go to the window while it is open, and to the chair again once closed.
TEST(ChairControlRuntime, KeysTypedIntoTheConsoleWindowDoNotDriveTheChair) {
    tp::RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    tp::Runtime rt(o);
    ChairControl c;
    Log log;
    log.attach(c);
    c.Chair.Enable();
    auto* ui = rt.world().system<tp::UiSystem>();
    ASSERT_NE(ui, nullptr);
    // Sends real SDL key events through the event pump, where the console window can take them
    // first; the Pad used above queues controls directly and would bypass that. Both events arrive
    // before the single frame is run.
    auto typeW = [&] {
        for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.scancode = SDL_SCANCODE_W;
            tp::EventPump::dispatch(e);
        }
        rt.console().execute("frames 1");
    };
    ui->consoleWindow()->setOpen(true);
    typeW();
    EXPECT_TRUE(log.take().empty());
    // The same keystroke is repeated with the window closed. Without this half, the empty log
    // above could just mean that the events never reach the chair at all.
    ui->consoleWindow()->setOpen(false);
    typeW();
    // Press and release came within one frame, and both are still reported.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"Chair/LFF+", "Chair/LFF-"}));
}
