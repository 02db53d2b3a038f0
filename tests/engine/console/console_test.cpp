// The console's commands and its errors, in-process on the demo scene.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/console/console.h"
#include "engine/core/event_stream.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "samples/demo_scene.h"

using namespace tp;

namespace {
// Drives the console as a user would, one text line at a time, and checks the result both in the
// live components and in the events it emits. Each test gets its own World and Console, with the
// demo scene registered but not loaded, so `load Demo` has to run before anything looks up an
// object. The frame commands reach the world through the runner set in SetUp. Answers and errors
// come back through a sink that parses each emitted line as JSON into `events`, which `replies`
// filters in order.
struct ConsoleTest : ::testing::Test {
    World world;
    Console console{world};
    std::vector<nlohmann::json> events;
    int sink = 0;
    void SetUp() override {
        registerDemoScene(world);
        // A fixed frame length makes the counts below exact: 60 frames are one second of game time
        // on any machine.
        console.setFrameRunner([this] { world.runFrame(1.0f / 60.0f); });
        sink = EventStream::addSink([this](const std::string& l) { events.push_back(nlohmann::json::parse(l)); });
    }
    // The sink captures this fixture, so it has to be gone before the fixture is destroyed.
    void TearDown() override { EventStream::removeSink(sink); }
    std::vector<std::string> replies() const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e["event"] == "reply") out.push_back(e["text"]);
        return out;
    }
    // Neither lookup is checked for null, so call this only once Demo is loaded.
    DemoCounter* counter() { return world.findByPath("DemoRoot/Counter")->getComponent<DemoCounter>(); }
};
}  // namespace

TEST_F(ConsoleTest, LoadAdvanceGetSetCall) {
    ASSERT_TRUE(console.execute("load Demo"));
    ASSERT_TRUE(console.execute("frames 60"));
    EXPECT_EQ(counter()->frames, 60);
    // 60 frames of 1/60 s make 1 s, which holds 50 fixed steps of 0.02 s.
    EXPECT_EQ(counter()->fixedSteps, 50);
    ASSERT_TRUE(console.execute("steps 10"));
    // `steps` counts fixed steps rather than frames, so 50 becomes 60.
    EXPECT_EQ(counter()->fixedSteps, 60);
    ASSERT_TRUE(console.execute("set DemoRoot/Counter DemoCounter label \"a b\""));
    EXPECT_EQ(counter()->label, "a b");
    ASSERT_TRUE(console.execute("call DemoRoot/Counter DemoCounter addTwice 4"));
    ASSERT_TRUE(console.execute("get DemoRoot/Counter DemoCounter total"));
    auto r = replies();
    ASSERT_GE(r.size(), 2u);
    // Counted from the end, since earlier commands may reply too: first the value returned by the
    // call, 4 added twice, then the total read back.
    EXPECT_EQ(r[r.size() - 2], "8");
    EXPECT_EQ(r.back(), "8");
    ASSERT_TRUE(console.execute("set DemoRoot/Spinner Transform position 1,2,3"));
    ASSERT_TRUE(console.execute("get DemoRoot/Spinner Transform position"));
    EXPECT_EQ(replies().back(), "1,2,3");
}

TEST_F(ConsoleTest, DelayedCallByNameThroughTheConsole) {
    console.execute("load Demo");
    console.execute("call DemoRoot/Counter DemoCounter addLater 0.5");
    console.execute("seconds 0.4");
    // 0.4 s is short of the 0.5 s delay; the next 0.2 s passes it.
    EXPECT_EQ(counter()->total, 0);
    console.execute("seconds 0.2");
    EXPECT_EQ(counter()->total, 100);
    // The blinker's repeating call has toggled its lamp a few times.
    auto* blinker = world.findByPath("DemoRoot/Blinker")->getComponent<DemoBlinker>();
    EXPECT_EQ(blinker->blinks, 1);
}

TEST_F(ConsoleTest, ErrorsAreOneLineAndChangeNothing) {
    console.execute("load Demo");
    const char* bad[] = {
        "nope",                                             // unknown command
        "frames",                                           // missing argument
        "frames -3",                                        // bad count
        "get DemoRoot/Missing DemoCounter total",           // bad path
        "get DemoRoot/Counter NoSuchType total",            // missing component
        "get DemoRoot/Counter DemoCounter nofield",         // missing field
        "set DemoRoot/Counter DemoCounter total lots",      // bad value
        "call DemoRoot/Counter DemoCounter add",            // arity
        "call DemoRoot/Counter DemoCounter add x",          // argument type
        "set DemoRoot/Counter DemoCounter \"unterminated",  // tokenizer
        "load NoSuchScene",
    };
    int before = counter()->total;
    for (const char* line : bad) {
        // Emptied for each line, so the count of one error belongs to that line alone.
        events.clear();
        EXPECT_FALSE(console.execute(line)) << line;
        int errors = 0;
        for (auto& e : events) errors += e["event"] == "error";
        EXPECT_EQ(errors, 1) << line;
    }
    EXPECT_EQ(counter()->total, before);
    EXPECT_EQ(world.currentScene(), "Demo");
    // The console's count runs over its whole life, so it also shows that `load Demo` raised no
    // error.
    EXPECT_EQ(console.errorCount(), int(std::size(bad)));
    EXPECT_TRUE(console.execute("# a comment"));
    EXPECT_TRUE(console.execute("   "));
}

TEST_F(ConsoleTest, TreePrintsObjectsWithComponents) {
    console.execute("load Demo");
    console.execute("tree DemoRoot");
    std::string t = replies().back();
    EXPECT_NE(t.find("DemoRoot"), std::string::npos);
    // The indent is two spaces per level: Counter is one below the root, Lamp two.
    EXPECT_NE(t.find("  Counter [DemoCounter]"), std::string::npos);
    EXPECT_NE(t.find("    Lamp"), std::string::npos);
}
