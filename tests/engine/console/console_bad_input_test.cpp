// Lines that must be refused: numbers out of range or malformed, extra
// arguments, NaN and infinity into fields. Each answers with one error and
// leaves the world as it was; the exact bounds are accepted.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/console/console.h"
#include "engine/console/console_args.h"
#include "engine/core/event_stream.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/platform/runtime.h"
#include "samples/demo_scene.h"

using namespace tp;

namespace {

// Everything a refused line could have touched.
struct Snapshot {
    uint64_t frame, steps;
    float timeScale;
    int total, layer;
    float spin, mass;
    Vec3 position, velocity;
    // Compares floats exactly, which works because no frame may run between two snapshots. NaN is
    // unequal even to itself, so a NaN that got into a field makes the comparison fail as well.
    bool operator==(const Snapshot&) const = default;
};

// The demo scene plus a ball drifting without gravity, with a console that can advance the frames.
// The tests send lines through execute() and then look at the recorded events and at snapshot(),
// which together show whether a refused line reported once and touched nothing.
struct ConsoleBadInput : ::testing::Test {
    World world;
    Console console{world};
    std::vector<nlohmann::json> events;
    int sink = 0;
    void SetUp() override {
        registerDemoScene(world);
        installPhysics(world, console);
        // The console does not step the world itself: commands such as frames call this, at 1/60 s
        // each time.
        console.setFrameRunner([this] { world.runFrame(1.0f / 60.0f); });
        ASSERT_TRUE(console.execute("load Demo"));
        GameObject* ball = world.createObject("Ball");
        ball->addComponent<SphereCollider>();
        ball->addComponent<RigidBody>()->setUseGravity(false);
        ASSERT_TRUE(console.execute("set Ball RigidBody velocity 1,0,0"));
        // Moves the frame count and the ball off their starting values, so a line that reset them
        // to zero would show in the snapshot.
        ASSERT_TRUE(console.execute("frames 3"));
        // Added last, so the events of the set-up are not recorded. The sink captures this and has
        // to be removed in TearDown before the fixture goes away.
        sink = EventStream::addSink([this](const std::string& l) { events.push_back(nlohmann::json::parse(l)); });
    }
    void TearDown() override { EventStream::removeSink(sink); }

    GameObject* obj(const char* path) { return world.findByPath(path); }
    // Looks the objects up by path on every call instead of keeping pointers. It dereferences them
    // unchecked, so the demo objects and Ball must exist whenever it is called.
    Snapshot snapshot() {
        auto& t = world.time();
        auto* ball = obj("Ball")->getComponent<RigidBody>();
        return {t.frameCount,
                t.fixedStepCount,
                t.timeScale,
                obj("DemoRoot/Counter")->getComponent<DemoCounter>()->total,
                obj("DemoRoot/Spinner")->layer(),
                obj("DemoRoot/Spinner")->getComponent<DemoSpinner>()->degreesPerSecond,
                ball->mass(),
                obj("DemoRoot/Spinner")->transform().position(),
                ball->velocity()};
    }
    // Messages of all errors since events was last cleared, oldest first. Clear events before a
    // command to get the errors of that command alone.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e["event"] == "error") out.push_back(e["message"]);
        return out;
    }
};

// A field that means "no limit" by infinity opts in; its neighbour does not.
struct Limits : Component {
    float limit = 1;
    Vec3 aim{0, 0, 1};
    // allowNonFinite() applies to the field added just before it, so limit accepts infinity and
    // aim does not. The order of this chain matters.
    static void reflect(TypeBuilder<Limits>& t) { t.field("limit", &Limits::limit).allowNonFinite().field("aim", &Limits::aim); }
};

// Builds a line with a NUL inside. The NUL is added as a char to a std::string, because a plain
// literal would be cut off at that point when converted.
std::string withNul(const char* before, const char* after) { return std::string(before) + '\0' + after; }

}  // namespace

TEST_F(ConsoleBadInput, EachBadLineIsOneErrorAndChangesNothing) {
    struct Case {
        // A std::string and not a char pointer, since some lines contain a NUL and would lose
        // everything after it.
        std::string line;
        const char* message;  // a part of the error that must appear ("" for any)
    };
    // Many of the numbers are picked to look harmless after a careless conversion. 4294967296 is
    // 2^32 and becomes 0 when cut to 32 bits, a valid layer and a valid total. 1e39 is a fine
    // double but above the largest float, about 3.4e38, so narrowing it would give infinity.
    // Partly numeric words such as 12abc must not be read as 12.
    const Case cases[] = {
        // Advance counts: overflow, past the bound, negative, not whole, trailing garbage, NUL.
        {"frames 99999999999999999999", "frames expects a whole number from 0 to 1000000, got '99999999999999999999'"},
        {"frames 1000001", "from 0 to 1000000"},
        {"frames -1", "from 0 to 1000000"},
        {"frames 1e3", "got '1e3'"},
        {"frames 12abc", "got '12abc'"},
        {"frames +5", "got '+5'"},
        {withNul("frames 1", "9"), "got '1\\x009'"},
        {"frames 5 5", "usage"},
        {"steps 9223372036854775807", "steps expects a whole number from 0 to 1000000"},
        {"steps 4611686018427387904", "from 0 to 1000000"},
        {"steps 1000001", "from 0 to 1000000"},
        {"seconds 1e19", "seconds expects a number from 0 to 10000, got '1e19'"},
        {"seconds 10000.5", "from 0 to 10000"},
        {"seconds -0.5", "from 0 to 10000"},
        {"seconds nan", "from 0 to 10000"},
        {"seconds inf", "from 0 to 10000"},
        {withNul("seconds 1", ""), "got '1\\x00'"},
        // The time scale.
        {"timescale 1e39", "timescale expects a number from 0 to 100, got '1e39'"},
        {"timescale 100.01", "from 0 to 100"},
        {"timescale -1", "from 0 to 100"},
        {"timescale nan", "from 0 to 100"},
        {"timescale -inf", "from 0 to 100"},
        {"timescale 0x10", "got '0x10'"},
        {"timescale 2 3", "usage"},
        {"seed -1", "seed expects a whole number from 0 to 9223372036854775807"},
        {"seed 99999999999999999999", "seed expects"},
        // Commands that take no arguments.
        {"scene extra", "scene takes no arguments, got 'extra'"},
        {"scenes all", "scenes takes no arguments"},
        {"time now", "time takes no arguments"},
        {"quit now please", "quit takes no arguments, got 'now please'"},
        {"physics-info x", "physics-info takes no arguments"},
        {"help frames steps", "usage"},
        {"tree DemoRoot Counter", "usage"},
        // Integer fields that cannot hold the number.
        {"set DemoRoot/Spinner Transform layer 4294967296", "layer expects a whole number from 0 to 31"},
        {"set DemoRoot/Spinner Transform layer 32", "from 0 to 31"},
        {"set DemoRoot/Spinner Transform layer -1", "from 0 to 31"},
        {"set DemoRoot/Counter DemoCounter total 4294967296",
         "field 'total' expects a whole number from -2147483648 to 2147483647, got '4294967296'"},
        {"set DemoRoot/Counter DemoCounter total 99999999999999999999", "not a valid int"},
        {"call DemoRoot/Counter DemoCounter add 4294967296", "do not fit"},
        {"get DemoRoot/Counter DemoCounter[99999999999999999999] total", "component index"},
        // NaN, infinity and numbers too large for a float, into fields and arguments.
        {"set DemoRoot/Spinner DemoSpinner degreesPerSecond nan", "field 'degreesPerSecond' takes finite numbers only"},
        {"set DemoRoot/Spinner DemoSpinner degreesPerSecond -inf", "field 'degreesPerSecond' takes finite numbers only"},
        {"set DemoRoot/Spinner DemoSpinner degreesPerSecond 1e39", "does not fit field 'degreesPerSecond'"},
        {withNul("set DemoRoot/Spinner DemoSpinner degreesPerSecond 5", "x"), "not a valid float"},
        {"set DemoRoot/Spinner Transform position nan,0,0", "field 'position' takes finite numbers only"},
        {"set DemoRoot/Spinner Transform position 1e39,0,0", "field 'position' takes finite numbers only"},
        {"set Ball RigidBody velocity 0,inf,0", "field 'velocity' takes finite numbers only"},
        {"set Ball RigidBody mass nan", "field 'mass' takes finite numbers only"},
        {"call DemoRoot/Counter DemoCounter addLater nan", "argument 1 takes finite numbers only"},
    };
    // Taken once, before the loop, so each line is held against the same untouched state and a
    // small change cannot hide by becoming the new baseline.
    const Snapshot before = snapshot();
    const int errorsBefore = console.errorCount();
    for (const Case& c : cases) {
        // Makes the NUL bytes visible, so that the failure message shows the whole line.
        const std::string shown = printable(c.line);
        events.clear();
        EXPECT_FALSE(console.execute(c.line)) << shown;
        auto errs = errors();
        // Stops the test when the count is wrong, because the next check reads errs[0]. Requiring
        // exactly one also catches a line that is reported twice.
        ASSERT_EQ(errs.size(), 1u) << shown;
        EXPECT_NE(errs[0].find(c.message), std::string::npos) << shown << " -> " << errs[0];
        EXPECT_TRUE(snapshot() == before) << shown;
        EXPECT_FALSE(console.quitRequested()) << shown;
    }
    // The console's own counter must agree with the events: one error for each refused line.
    EXPECT_EQ(console.errorCount() - errorsBefore, int(std::size(cases)));
    // The body kept moving as before: nothing NaN reached the simulation.
    ASSERT_TRUE(console.execute("frames 10"));
    Vec3 p = obj("Ball")->transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // The ball moves 1 unit per second, so 3 + 10 frames carry it about 13/60 = 0.22 units. The
    // first three alone give only 0.05, so passing 0.1 shows that it went on moving after the
    // refused lines.
    EXPECT_GT(p.x, 0.1f);
}

TEST_F(ConsoleBadInput, OnlyFieldsThatOptInTakeNonFiniteValues) {
    auto* limits = obj("Ball")->addComponent<Limits>();
    EXPECT_TRUE(console.execute("set Ball Limits limit inf"));
    EXPECT_TRUE(std::isinf(limits->limit));
    events.clear();
    EXPECT_FALSE(console.execute("set Ball Limits aim nan,0,0"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("field 'aim'"), std::string::npos);
    // The refused value had 0 for z, so a z of 1 shows that the vector was not written in part
    // before its NaN was noticed.
    EXPECT_EQ(limits->aim.z, 1);
}

// The documented bounds themselves are accepted and run exactly that far, on
// an empty world so a million frames stay quick.
TEST(ConsoleBounds, TheExactBoundsAreAccepted) {
    World world;
    Console console{world};
    long frames = 0;
    // Counts the frames as they are run, so the test measures what a command really did and not
    // what it reported.
    console.setFrameRunner([&] {
        world.runFrame(1.0f / 60.0f);
        ++frames;
    });
    struct Case {
        const char* line;
        // A negative number marks the case that is checked by fixed steps instead, since how many
        // frames a number of steps takes depends on the step length.
        long frames;  // frames it must run
    };
    // 10000 seconds at 60 frames per second are 600000 frames. The zero cases must succeed too,
    // and run nothing.
    const Case cases[] = {
        {"frames 0", 0},        {"frames 1000000", 1000000}, {"steps 0", 0},
        {"seconds 0", 0},       {"seconds 10000", 600000},   {"steps 1000000", -1},
    };
    for (const Case& c : cases) {
        frames = 0;
        // The world is shared by all cases and its step count only grows, so the steps of one case
        // are the difference from here.
        const uint64_t stepsBefore = world.time().fixedStepCount;
        ASSERT_TRUE(console.execute(c.line)) << c.line;
        if (c.frames >= 0) EXPECT_EQ(frames, c.frames) << c.line;
        else EXPECT_EQ(world.time().fixedStepCount - stepsBefore, 1000000u) << c.line;
    }
    // These scales can be held exactly in a float, so comparing with plain equality is right.
    for (auto [line, scale] : {std::pair{"timescale 100", 100.0f}, {"timescale 0", 0.0f}, {"timescale 0.25", 0.25f}}) {
        ASSERT_TRUE(console.execute(line)) << line;
        EXPECT_EQ(world.time().timeScale, scale) << line;
    }
    // The largest accepted seed is 2^63 - 1, the top of a signed 64-bit integer.
    EXPECT_TRUE(console.execute("seed 9223372036854775807"));
    EXPECT_TRUE(console.execute("seed 0"));
    // Checked before the refusal below, so that the count of 1 at the end belongs to that line
    // alone.
    EXPECT_EQ(console.errorCount(), 0);
    // A scale this small is allowed, but steps would never arrive: refused before running a frame.
    ASSERT_TRUE(console.execute("timescale 1e-30"));
    frames = 0;
    EXPECT_FALSE(console.execute("steps 1"));
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(console.errorCount(), 1);
}

// The modules' commands read their numbers and arguments the same way.
TEST(ConsoleModuleCommands, BadArgumentsAreOneErrorAndChangeNothing) {
    RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    Runtime runtime(o);
    Console& console = runtime.console();
    auto* input = runtime.world().system<InputSystem>();
    ASSERT_NE(input, nullptr);
    std::vector<std::string> errors;
    // Keeps only error messages. It writes to a local vector by reference, so the sink is removed
    // before the test ends.
    int sink = EventStream::addSink([&](const std::string& l) {
        auto j = nlohmann::json::parse(l);
        if (j["event"] == "error") errors.push_back(j["message"]);
    });
    struct Case {
        std::string line;
        const char* message;
    };
    // Each expected text names the argument at fault or the allowed range. As above, 4294967296
    // would turn into gamepad 0 if cut to 32 bits. Some lines have a good first argument and a bad
    // second one, so a command must check all of them before it acts.
    const Case cases[] = {
        {"gamepad attach now", "no arguments"},
        {"gamepad list all", "no arguments"},
        {"gamepad detach 4294967296", "gamepad detach N expects a whole number from 0 to 15"},
        {"gamepad press buttonSouth 99999999999999999999", "from 0 to 15"},
        {"gamepad axis leftStick/x nan", "gamepad axis VALUE expects a number from -1 to 1, got 'nan'"},
        {"gamepad axis leftStick/x 1e39", "from -1 to 1"},
        {"gamepad axis leftStick/x 0.5 -1", "from 0 to 15"},
        {"mouse move nan 0", "mouse move DX expects a number from -100000 to 100000"},
        {"mouse move 0 1e39", "mouse move DY expects"},
        {withNul("mouse move 5 5", ""), "got '5\\x00'"},
        {"render now", "render takes no arguments"},
        {"audio-info x", "audio-info takes no arguments"},
        {"selected x", "selected takes no arguments"},
        {"submit x", "submit takes no arguments"},
        {"physics-info x", "physics-info takes no arguments"},
    };
    for (const Case& c : cases) {
        errors.clear();
        EXPECT_FALSE(console.execute(c.line)) << printable(c.line);
        ASSERT_EQ(errors.size(), 1u) << printable(c.line);
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << printable(c.line) << " -> " << errors[0];
    }
    EventStream::removeSink(sink);
    // "gamepad attach now" must be refused outright: ignoring the extra word and attaching a
    // gamepad would leave a count of 1 here.
    EXPECT_EQ(input->virtualGamepadCount(), 0);
    // Mouse motion shows in the axes once a frame has run, so without this frame the two checks
    // below could miss motion that was queued by a refused line.
    ASSERT_TRUE(console.execute("frames 1"));
    EXPECT_EQ(Input::getAxis("Mouse X"), 0) << "no mouse motion was queued";
    EXPECT_EQ(Input::getAxis("Mouse Y"), 0);
}
