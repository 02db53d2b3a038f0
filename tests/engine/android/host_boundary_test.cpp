// The host boundary without a phone: the desktop host answers nothing and
// says so on the event stream, the scripted host answers from its fields,
// and messages from the host reach only the entry points the game names.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/android/android_module.h"
#include "engine/android/scripted_host.h"
#include "engine/console/console.h"
#include "engine/core/component.h"
#include "engine/core/event_stream.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace {

// The target of the host's messages. Reflecting a method makes it callable by name but does not
// open it to the host; the fixture's allow list does that. Secret is reflected but not allowed,
// and Count is allowed but takes an int, so each meets a different refusal.
class Receiver : public tp::Component {
public:
    std::vector<std::string> got;
    int pings = 0;
    bool secretRan = false;
    void Take(const std::string& text) { got.push_back(text); }
    void Ping() { ++pings; }
    void Secret() { secretRan = true; }
    void Count(int) {}
    static void reflect(tp::TypeBuilder<Receiver>& t) {
        t.method("Take", &Receiver::Take).method("Ping", &Receiver::Ping).method("Secret", &Receiver::Secret)
            .method("Count", &Receiver::Count);
    }
};

// Gives each test its own world, console and receiver, and collects the event stream as parsed
// JSON. Tests act through the console, the bridge or the message queue, then read back what was
// reported with eventsOf.
class HostBoundary : public ::testing::Test {
protected:
    tp::World world;
    tp::Console console{world};
    Receiver* receiver = nullptr;
    std::vector<nlohmann::json> events;
    int sink = 0;

    void SetUp() override {
        tp::Log::setPrintToStderr(false);
        tp::installAndroid(world, console);
        tp::GameObject* obj = world.createObject("Bridge");
        receiver = obj->addComponent<Receiver>();
        tp::HostMessages& m = tp::hostMessages(world);
        m.allow("Receiver", "Take");
        m.allow("Receiver", "Ping");
        m.allow("Receiver", "Count");
        // Added last, so events from the set-up above are not recorded.
        sink = tp::EventStream::addSink([this](const std::string& line) { events.push_back(nlohmann::json::parse(line)); });
    }
    // The sink writes through this fixture's pointer while the stream is shared by the whole
    // process; left in place, it would write into a destroyed fixture during the next test.
    void TearDown() override { tp::EventStream::removeSink(sink); }

    // Returns copies, so a result stays valid after a test clears events.
    std::vector<nlohmann::json> eventsOf(const std::string& type) const {
        std::vector<nlohmann::json> out;
        for (auto& e : events)
            if (e["event"] == type) out.push_back(e);
        return out;
    }
};

}  // namespace

TEST_F(HostBoundary, DesktopHostAnswersNothingAndShowsEveryCall) {
    // The bridge calls below name no world; the scope makes this fixture's world the one they act
    // on.
    tp::WorldScope scope(world);
    EXPECT_EQ(tp::androidHost(world).kind(), "desktop");
    tp::AndroidBridge::call("ADShowReward", std::string("Reward"));
    tp::AndroidBridge::call("ADShowBanner");
    EXPECT_FALSE(tp::AndroidBridge::staticString("platformName"));
    EXPECT_FALSE(tp::AndroidBridge::boolField("EnableAD"));

    auto calls = eventsOf("android_call");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]["method"], "ADShowReward");
    EXPECT_EQ(calls[0]["argument"], "Reward");
    EXPECT_EQ(calls[0]["answered"], false);
    // A call without an argument is reported as null, which keeps it distinct from one that passes
    // an empty text.
    EXPECT_TRUE(calls[1]["argument"].is_null());
    auto fields = eventsOf("android_field");
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_TRUE(fields[0]["value"].is_null());
    EXPECT_FALSE(console.execute("android-field platformName ORLU")) << "the desktop host has no fields";
    EXPECT_FALSE(console.execute("android-calls"));
}

TEST_F(HostBoundary, ScriptedHostAnswersFromItsFieldsAndKeepsItsCalls) {
    ASSERT_TRUE(console.execute("android-host script"));
    ASSERT_TRUE(console.execute("android-field platformName TANVEY"));
    ASSERT_TRUE(console.execute("android-field EnableAD FALSE"));
    ASSERT_TRUE(console.execute("android-field Odd maybe"));
    tp::WorldScope scope(world);
    EXPECT_EQ(tp::AndroidBridge::staticString("platformName"), "TANVEY");
    // Compared with false instead of using EXPECT_FALSE, because a missing field and a false one
    // are different answers: an empty result would not equal false here.
    EXPECT_EQ(tp::AndroidBridge::boolField("EnableAD"), false);
    EXPECT_FALSE(tp::AndroidBridge::boolField("Odd")) << "a text that is no boolean reads as missing";
    // A name without a value removes the field, so the next read finds it missing.
    ASSERT_TRUE(console.execute("android-field EnableAD"));
    EXPECT_FALSE(tp::AndroidBridge::boolField("EnableAD")) << "removed";

    tp::AndroidBridge::call("ADShowReward", std::string("宝箱激励"));
    tp::AndroidBridge::call("MoreExciting");
    // Clears the replies of the commands above, leaving only those android-calls prints, one per
    // kept call.
    events.clear();
    ASSERT_TRUE(console.execute("android-calls"));
    auto replies = eventsOf("reply");
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0]["text"], "ADShowReward(宝箱激励)");
    EXPECT_EQ(replies[1]["text"], "MoreExciting");
    ASSERT_TRUE(console.execute("android-calls clear"));
    EXPECT_TRUE(tp::scriptedHost(world)->calls().empty());

    // A long run keeps only the newest calls.
    for (int i = 0; i < int(tp::ScriptedHost::kKeptCalls) + 10; ++i) tp::AndroidBridge::call("C" + std::to_string(i));
    EXPECT_EQ(tp::scriptedHost(world)->calls().size(), tp::ScriptedHost::kKeptCalls);
    // The literal rests on kKeptCalls being 256: the loop makes 256 + 10 = 266 calls, C0 to C265.
    // Change the limit and this name changes with it.
    EXPECT_EQ(tp::scriptedHost(world)->calls().back().method, "C265");

    ASSERT_TRUE(console.execute("android-host desktop"));
    EXPECT_FALSE(tp::scriptedHost(world));
    EXPECT_FALSE(console.execute("android-host jni"));
}

TEST_F(HostBoundary, MessagesReachOnlyTheNamedEntryPoints) {
    // The message names the object, Bridge, while the allow list names the component class,
    // Receiver.
    ASSERT_TRUE(console.execute("android-send Bridge Take Reward"));
    ASSERT_TRUE(console.execute("android-send Bridge Ping ignored"));
    EXPECT_EQ(receiver->got, std::vector<std::string>{"Reward"});
    EXPECT_EQ(receiver->pings, 1) << "a method without a parameter ignores the text the host always sends";

    struct Bad {
        std::string line, reason;
    } bad[] = {
        {"android-send Nobody Take x", "no active object"},
        {"android-send Bridge Secret", "no host entry point"},   // reflected, but not an entry point
        {"android-send Bridge Missing", "no host entry point"},
        {"android-send Bridge Count 3", "does not take a text"},
        {"android-send Bridge Take " + std::string(5000, 'a'), "longer than 4096"},
        {"android-send Bridge Take \"a\xff\xfe\"", "not clean UTF-8"},
        {"android-send Bridge Take \"\xed\xa0\x80\"", "not clean UTF-8"},  // a lone surrogate
        {"android-send \"\" Take x", "object name is empty"},
        {"android-send Bridge " + std::string(200, 'm'), "method name is empty, longer"},
    };
    // A refusal has to show twice, as a failed command and as exactly one event with its reason;
    // clearing first ties that event to this row. The reason is matched in part, and the printed
    // line is cut to 60 characters because one row carries 5000 letters.
    for (const Bad& b : bad) {
        events.clear();
        EXPECT_FALSE(console.execute(b.line)) << b.line.substr(0, 60);
        auto refused = eventsOf("android_callback");
        ASSERT_EQ(refused.size(), 1u) << b.line.substr(0, 60);
        EXPECT_EQ(refused[0]["accepted"], false);
        EXPECT_NE(refused[0]["reason"].get<std::string>().find(b.reason), std::string::npos)
            << refused[0]["reason"];
    }
    // Still the one "Reward" from the start of the test, so none of the refused Take messages was
    // delivered.
    EXPECT_EQ(receiver->got.size(), 1u);
    EXPECT_FALSE(receiver->secretRan);

    // A hidden object is not reached, as on the phone.
    receiver->gameObject().setActive(false);
    EXPECT_FALSE(console.execute("android-send Bridge Take x"));
}

TEST_F(HostBoundary, PostedMessagesRunAtTheNextFrameAndAFloodIsCapped) {
    tp::HostMessages& m = tp::hostMessages(world);
    // Unlike android-send, which has taken effect by the time the command returns, post only
    // queues the message.
    m.post("Bridge", "Take", "first");
    EXPECT_TRUE(receiver->got.empty()) << "nothing runs off the main thread";
    world.runFrame(1.0f / 60);
    EXPECT_EQ(receiver->got, std::vector<std::string>{"first"});

    // No frame runs between these posts, so the queue fills and the last 20 find no room.
    for (size_t i = 0; i < tp::HostMessages::kMaxQueued + 20; ++i) m.post("Bridge", "Ping", "");
    int warnings = 0;
    // Listens only from here, after the flood, so the single warning counted must come from the
    // frame that empties the queue, one for all 20 lost messages.
    int listener = tp::Log::addListener([&](tp::LogLevel l, std::string_view t) {
        if (l == tp::LogLevel::Warning && t.find("dropped") != std::string_view::npos) ++warnings;
    });
    world.runFrame(1.0f / 60);
    tp::Log::removeListener(listener);
    EXPECT_EQ(receiver->pings, int(tp::HostMessages::kMaxQueued));
    EXPECT_EQ(warnings, 1);
}

TEST(LogSwitch, OffSilencesTheLogButNotAListenerThatAskedToHear) {
    std::vector<std::string> ordinary, always;
    int a = tp::Log::addListener([&](tp::LogLevel, std::string_view t) { ordinary.emplace_back(t); });
    // The last argument asks to hear the log even while it is switched off; the listener above
    // leaves it out.
    int b = tp::Log::addListener([&](tp::LogLevel, std::string_view t) { always.emplace_back(t); }, true);
    tp::Log::setPrintToStderr(false);
    tp::Log::info("before");
    tp::Log::setEnabled(false);
    tp::Log::info("after");
    // The switch is shared by the whole process, so it is turned back on for the tests that
    // follow.
    tp::Log::setEnabled(true);
    tp::Log::removeListener(a);
    tp::Log::removeListener(b);
    // Logged while the log is on but after both listeners are removed, so its absence from both
    // lists shows that removal works.
    tp::Log::info("gone");
    EXPECT_EQ(ordinary, std::vector<std::string>{"before"});
    EXPECT_EQ(always, (std::vector<std::string>{"before", "after"}));
}
