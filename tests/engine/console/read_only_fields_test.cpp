// Fields that set cannot write: `fields` marks them, `set` says so by name and
// changes nothing, whether a reflected property or a pseudo-component field.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/console/console.h"
#include "engine/core/event_stream.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

using namespace tp;

namespace {

// Checks the refusal of writes on a small component that has one writable and one read-only field.
// Gauge registers `level` as a plain field and `ready` as a property computed from it, and the
// fixture puts it on an object named Tank. Commands go in through the console, and `texts` pulls
// the replies or error messages out of the events that the sink gathered.
struct Gauge : Component {
    int level = 3;
    bool ready() const { return level > 0; }
    static void reflect(TypeBuilder<Gauge>& t) {
        // The null last argument is the missing setter, which is what makes `ready` read-only.
        t.field("level", &Gauge::level).property<bool>("ready", [](const Gauge& g) { return g.ready(); }, nullptr);
    }
};

struct ReadOnlyFields : ::testing::Test {
    World world;
    Console console{world};
    std::vector<nlohmann::json> events;
    int sink = 0;
    void SetUp() override {
        world.createObject("Tank")->addComponent<Gauge>();
        sink = EventStream::addSink([this](const std::string& l) { events.push_back(nlohmann::json::parse(l)); });
    }
    void TearDown() override { EventStream::removeSink(sink); }
    // Takes the given key from each event of one kind, in the order they were emitted.
    std::vector<std::string> texts(const char* event, const char* key) const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e["event"] == event) out.push_back(e[key]);
        return out;
    }
};

}  // namespace

TEST_F(ReadOnlyFields, SetRefusesThemByNameAndChangesNothing) {
    struct Case {
        const char* line;
        const char* message;
    };
    // The value plays no part in the refusal: `true` is what `ready` already holds and `maybe` is
    // no bool, yet the message is the same.
    const Case cases[] = {
        {"set Tank Gauge ready true", "field 'ready' is read-only"},
        {"set Tank Gauge ready false", "field 'ready' is read-only"},
        {"set Tank Gauge ready maybe", "field 'ready' is read-only"},
        {"set Tank GameObject activeInHierarchy false", "field 'activeInHierarchy' is read-only"},
    };
    for (const Case& c : cases) {
        events.clear();
        EXPECT_FALSE(console.execute(c.line)) << c.line;
        EXPECT_EQ(texts("error", "message"), std::vector<std::string>{c.message}) << c.line;
    }
    // The refused write to activeInHierarchy must not have switched the object itself off either.
    EXPECT_TRUE(world.findRoot("Tank")->activeSelf());
    // A writable field still takes a value, and refuses one that does not fit as such.
    EXPECT_TRUE(console.execute("set Tank Gauge level 0"));
    EXPECT_EQ(world.findRoot("Tank")->getComponent<Gauge>()->level, 0);
    events.clear();
    EXPECT_FALSE(console.execute("set Tank Gauge level x"));
    EXPECT_EQ(texts("error", "message"), std::vector<std::string>{"'x' is not a valid int"});
}

TEST_F(ReadOnlyFields, FieldsMarksThem) {
    ASSERT_TRUE(console.execute("fields Tank Gauge"));
    // `ready` shows true because level is still 3.
    EXPECT_EQ(texts("reply", "text"), (std::vector<std::string>{"level : int = 3", "ready : bool = true (read-only)"}));
    events.clear();
    ASSERT_TRUE(console.execute("fields Tank Transform"));
    int marked = 0;
    for (auto& line : texts("reply", "text")) {
        const bool readOnly = line.find(" (read-only)") != std::string::npos;
        marked += readOnly;
        // Searching backwards from position 0 tests only the start of the line, and the space
        // after the name keeps longer names from matching.
        EXPECT_EQ(readOnly, line.rfind("activeInHierarchy ", 0) == 0) << line;
    }
    // Without this the loop would also pass if the field were not listed at all.
    EXPECT_EQ(marked, 1);
}
