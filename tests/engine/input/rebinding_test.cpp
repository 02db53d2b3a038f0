// Interactive rebinding: refusal while enabled, excluded devices, the wait for
// a better match, cancel through escape, dispose.
#include <gtest/gtest.h>

#include "engine/core/control_events.h"
#include "engine/input/rebinding_operation.h"
#include "input_fixture.h"

using namespace tp;
using namespace inputtest;

namespace {

// Keeps the asset disabled, because an operation will not start on an enabled action. The
// callbacks append to outcome, so a missing, repeated or misplaced report shows up in the text.
struct RebindingTest : ::testing::Test {
    void SetUp() override {
        Input::reset();
        asset = InputActionAsset::fromJson(kDoc);
        jump = asset->findAction("Play/Jump", true);
    }
    void TearDown() override { Input::reset(); }
    // Starts a rebinding of Jump's binding 1, the space key, that ignores the mouse and waits 0.1
    // s after a match before it completes.
    std::shared_ptr<RebindingOperation> start() {
        auto op = RebindingOperation::create(*jump, 1);
        op->withControlsExcluding("<Mouse>")
            .onMatchWaitForAnother(0.1f)
            .onComplete([this](RebindingOperation& o) { outcome += "done:" + o.selectedPath(); })
            .onCancel([this](RebindingOperation&) { outcome += "cancel"; });
        EXPECT_TRUE(op->start());
        return op;
    }
    std::unique_ptr<InputActionAsset> asset;
    InputAction* jump = nullptr;
    std::string outcome;
    Driver drive;
};

}  // namespace

TEST_F(RebindingTest, RefusesAnEnabledActionOrABadBinding) {
    jump->actionMap().Enable();
    auto op = RebindingOperation::create(*jump, 1);
    EXPECT_FALSE(op->start());
    jump->actionMap().Disable();
    // Index 0 of Combo is the composite's heading, which has no control of its own to replace.
    EXPECT_FALSE(RebindingOperation::create(*asset->findAction("Combo"), 0)->start()) << "a composite itself";
    EXPECT_FALSE(RebindingOperation::create(*jump, 5)->start());
}

TEST_F(RebindingTest, WaitsAfterTheMatchThenStoresTheOverride) {
    auto op = start();
    drive.press("<Mouse>/leftButton", kSourceMouse);  // excluded device
    drive.press("<Keyboard>/k");
    // K is chosen by now but not yet reported, since the wait is still running.
    EXPECT_EQ(outcome, "");
    drive.frame(0.05);
    drive.press("<Keyboard>/j");  // another match within the wait restarts it; the first one stays chosen
    // Now 0.08 s since J but about 0.15 s since K. Without the restart the operation would be
    // complete; the next frame brings it to 0.13 s after J.
    drive.frame(0.08);
    EXPECT_EQ(outcome, "") << "0.1 s have not passed since the last match";
    drive.frame(0.05);
    EXPECT_EQ(outcome, "done:<Keyboard>/k");
    EXPECT_TRUE(op->completed());
    EXPECT_EQ(jump->bindings()[1].effectivePath(), "<Keyboard>/k");
    drive.press("<Keyboard>/l");
    drive.frame(0.2);
    EXPECT_EQ(outcome, "done:<Keyboard>/k") << "a finished operation listens no more";
}

TEST_F(RebindingTest, EscapeCancelsAndDisposeSilences) {
    auto op = start();
    // start() names no cancel key, so escape works by default.
    drive.press("<Keyboard>/escape");
    EXPECT_EQ(outcome, "cancel");
    EXPECT_FALSE(jump->bindings()[1].hasOverride());

    outcome.clear();
    auto second = start();
    drive.press("<Keyboard>/m");
    // Disposed during the wait, with M already chosen. The 0.5 s below would complete the
    // operation if it were still alive.
    second->dispose();
    drive.frame(0.5);
    EXPECT_EQ(outcome, "") << "a disposed operation reports nothing";
    EXPECT_FALSE(jump->bindings()[1].hasOverride());
    EXPECT_FALSE(second->start());
}

TEST_F(RebindingTest, DisposingInsideTheCompletionCallbackIsSafe) {
    // No wait is set here, so the operation completes within the frame that delivers the press.
    std::shared_ptr<RebindingOperation> op = RebindingOperation::create(*jump, 1);
    op->onComplete([&](RebindingOperation& o) {
        o.dispose();
        op.reset();  // the last owner lets go inside the callback
    });
    ASSERT_TRUE(op->start());
    drive.press("<Gamepad>/buttonNorth", kSourceGamepad0);
    // The callback did run and let go of the last reference, and the override is in place all the
    // same.
    EXPECT_EQ(op, nullptr);
    EXPECT_EQ(jump->bindings()[1].effectivePath(), "<Gamepad>/buttonNorth");
}

TEST_F(RebindingTest, TheChosenPressAndTheCancelReachNoActionAndNoMenu) {
    // A second instance of the same document, with its own Jump on space, would react if the
    // chosen key got through.
    auto other = InputActionAsset::fromJson(kDoc);  // e.g. a menu's own instance, enabled
    other->Enable();
    Recorder rec;
    rec.attach(*other);
    std::vector<std::string> bus;
    int id = ControlEvents::addListener([&](const ControlEvent& e) { bus.push_back(e.path); });

    auto op = start();
    drive.press("<Keyboard>/space");
    drive.release("<Keyboard>/space");
    drive.frame(0.2);
    EXPECT_EQ(outcome, "done:<Keyboard>/space");
    auto cancelled = start();
    drive.press("<Keyboard>/escape");
    drive.release("<Keyboard>/escape");
    // The text is the first operation's report followed directly by the second's "cancel".
    EXPECT_EQ(outcome, "done:<Keyboard>/spacecancel");
    EXPECT_TRUE(rec.take().empty());
    EXPECT_TRUE(bus.empty());

    drive.press("<Keyboard>/space");  // once the rebinding is over, keys act again
    ControlEvents::removeListener(id);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"Jump+"}));
    EXPECT_EQ(bus, (std::vector<std::string>{"<Keyboard>/space"}));
}

TEST_F(RebindingTest, DestroyingTheActionSetEndsItsRebinding) {
    auto op = start();
    // Destroys the action while the test still holds the operation. It has to be disposed along
    // with the asset, since the action it refers to is gone when the next key arrives.
    asset.reset();
    EXPECT_TRUE(op->disposed());
    drive.press("<Keyboard>/k");
    drive.frame(0.2);
    EXPECT_EQ(outcome, "");
}
