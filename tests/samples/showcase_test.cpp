// The Showcase scene's interface on a headless runtime: keyboard and gamepad
// navigation through the four buttons with a sound per selection change,
// submit, the name box and the filling bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"
#include "engine/core/game_object.h"
#include "engine/platform/runtime.h"
#include "engine/ui/ui.h"
#include "samples/samples.h"

using namespace tp;

namespace {

// Runs the Showcase scene on a headless runtime and drives it through console commands, as a
// script would. SetUp() loads the scene and lets two frames pass; from then on the tests send
// input, advance frames and read the result from the scene's objects or from the collected events.
// Events gather from the moment the sink is added, so a test that counts sounds clears them first.
struct ShowcaseUi : ::testing::Test {
    std::unique_ptr<Runtime> rt;
    std::vector<nlohmann::json> events;
    int sink = 0;

    void SetUp() override {
        RuntimeOptions o;
        o.headless = true;
        o.quietLog = true;
        rt = std::make_unique<Runtime>(o);
        registerSamples(rt->world());
        sink = EventStream::addSink([this](const std::string& l) { events.push_back(nlohmann::json::parse(l)); });
        ASSERT_TRUE(run("load Showcase"));
        ASSERT_TRUE(run("frames 2"));
    }
    // The sink holds a pointer to this fixture and must not outlive it.
    void TearDown() override { EventStream::removeSink(sink); }
    bool run(const std::string& line) { return rt->console().execute(line); }
    std::string selected() {
        // With no event system or no selection the result is an empty name, which matches none of
        // the buttons.
        GameObject* o = EventSystem::current() ? EventSystem::current()->currentSelectedGameObject() : nullptr;
        return o ? o->name() : "";
    }
    int sounds(const std::string& clip) {
        int n = 0;
        for (auto& e : events)
            if (e["event"] == "sound" && e.value("clip", "") == clip) ++n;
        return n;
    }
    // Press and release each get a frame of their own, so the interface sees both changes. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    void tap(const std::string& path) {
        ASSERT_TRUE(run("press " + path));
        ASSERT_TRUE(run("frames 1"));
        ASSERT_TRUE(run("release " + path));
        ASSERT_TRUE(run("frames 1"));
    }
};

}  // namespace

TEST_F(ShowcaseUi, KeyboardAndGamepadMoveTheSelectionWithASoundEach) {
    EXPECT_EQ(selected(), "ButtonPlay");
    events.clear();
    tap("<Keyboard>/downArrow");
    EXPECT_EQ(selected(), "ButtonSettings");
    EXPECT_EQ(sounds("low"), 1);
    tap("<Gamepad>/dpad/down");
    EXPECT_EQ(selected(), "ButtonLanguage");
    EXPECT_EQ(sounds("low"), 2);
    tap("<Keyboard>/upArrow");
    EXPECT_EQ(selected(), "ButtonSettings");
    EXPECT_EQ(sounds("low"), 3);
    // Past the last button nothing moves and nothing sounds.
    tap("<Keyboard>/downArrow");
    tap("<Keyboard>/downArrow");
    tap("<Keyboard>/downArrow");
    EXPECT_EQ(selected(), "ButtonQuit");
    EXPECT_EQ(sounds("low"), 5);

    ASSERT_TRUE(run("submit"));
    ASSERT_TRUE(run("frames 1"));
    GameObject* status = rt->world().findByPath("Canvas/Status");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->getComponent<Text>()->text(), "Pressed Quit");
}

TEST_F(ShowcaseUi, NameBoxTakesMixedScriptTextAndTheBarFills) {
    // The box is selected and submitted before the text is typed into it.
    ASSERT_TRUE(run("select Canvas/NameField"));
    ASSERT_TRUE(run("submit"));
    ASSERT_TRUE(run("type 椅子 Chair"));
    ASSERT_TRUE(run("frames 1"));
    auto* field = rt->world().findByPath("Canvas/NameField")->getComponent<InputField>();
    EXPECT_EQ(field->text(), "椅子 Chair");

    auto* bar = rt->world().findByPath("Canvas/BarTrack/BarFill")->getComponent<Image>();
    float a = bar->fillAmount();
    ASSERT_TRUE(run("seconds 1"));
    float b = bar->fillAmount();
    // Only the difference counts, so the fill at the start does not matter: a quarter of the bar
    // per second, give or take 0.02.
    EXPECT_NEAR(b - a, 0.25f, 0.02f);
}
