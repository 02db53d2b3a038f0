// The Sandbox as a playground, through the real scene headless: the walls
// keep a chair in, the reset key starts over, the key help follows the live
// bindings, the read-out follows the chair and crossing the line is timed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/platform/runtime.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/chair/ChairControl.h"
#include "game/chair/KeyRebinding.h"
#include "game/chair/MC_Control.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/content/levels/LevelTable.h"
#include "game/content/chairs/ChairRigs.h"
#include "game/content/sandbox/ChairReadout.h"
#include "game/content/sandbox/ChairTips.h"
#include "game/content/sandbox/ChallengeLabel.h"
#include "game/content/sandbox/KeyHelp.h"
#include "game/content/sandbox/LineCrossing.h"
#include "game/content/sandbox/Sandbox.h"
#include "game/game_setup.h"
#include "game/menu/PlayerDataControl.h"
#include "support/temp_dir.h"

using namespace tetrapod;
using tp::Vec3;

namespace {

// A headless game with the Sandbox loaded, driven through the console as a player's keys and
// commands would drive it. One stands at a time, because the chair type it picks is static state
// of Sandbox, shared by every scene in the process.
struct Playground {
    explicit Playground(int chairType = 0) : rt(options()) {
        registerGame(rt);
        // Failed setup is reported with EXPECT, since the ASSERT macros return from the function
        // and a constructor cannot use them.
        EXPECT_TRUE(con().execute("load Sandbox"));
        if (chairType != 0) {
            EXPECT_TRUE(con().execute("chair " + std::to_string(chairType)));
        }
        frames(5);
        // Added after the load and the chair command, so a test sees just the events of its own
        // actions. The callback holds `this`, which ties its life to this object.
        sink = tp::EventStream::addSink([this](const std::string& line) { events.push_back(nlohmann::json::parse(line)); });
    }
    // The sink goes first, while `events` still exists for it to write to. The static chair type
    // goes back to 0 because a default Playground sends no chair command and would otherwise start
    // with the chair of the test before.
    ~Playground() {
        tp::EventStream::removeSink(sink);
        Sandbox::chairType = 0;
    }
    // Static, because it is called in the initialiser list before the members exist. The fresh
    // data folder keeps stored records of one test out of the next.
    static tp::RuntimeOptions options() {
        tp::RuntimeOptions o;
        o.headless = true;
        o.quietLog = true;
        o.dataDir = tp::testing::freshTempDir("sandbox");
        return o;
    }
    tp::Console& con() { return rt.console(); }
    void frames(int n) { con().execute("frames " + std::to_string(n)); }
    // Looked up on each call, since a reset puts a new chair in place of the old one. A reference
    // taken before a reset must not be used after it.
    tp::GameObject& chair() { return *Sandbox::chair(rt.world()); }
    tp::GameObject& seat() { return *chairSeat(chair()); }
    MC_Control& controller() { return *chairController(chair()); }
    // `name` may be a path below the canvas, such as "MessagePanel/Message".
    tp::GameObject& hud(const char* name) { return *rt.world().findRoot("HelpCanvas")->find(name); }
    std::string help() { return hud("Help").getComponent<tp::Text>()->text(); }
    std::string tips() { return hud("Tips").getComponent<tp::Text>()->text(); }
    ChairReadout& readout() { return *hud("Readout").getComponent<ChairReadout>(); }
    // Every body of the chair moves at `v` over the ground (gravity keeps its say in y).
    void drive(Vec3 v) {
        // All bodies get the same ground velocity, so the joints between them have no pull to even
        // out and the chair travels in the pose it has.
        for (tp::RigidBody* b : chair().getComponentsInChildren<tp::RigidBody>())
            b->setVelocity({v.x, b->velocity().y, v.z});
    }
    // The velocity is set anew before each single frame, because friction, joints and walls change
    // it in every step. At 60 frames a second, 120 frames at 1.5 m/s cover about 3 m.
    void driveFor(Vec3 v, int frameCount) {
        for (int i = 0; i < frameCount; ++i) {
            drive(v);
            frames(1);
        }
    }
    std::vector<nlohmann::json> eventsOf(const std::string& type) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : events)
            if (e["event"] == type) out.push_back(e);
        return out;
    }

    // Declared first and so destroyed last, after the destructor body has taken the sink away.
    tp::Runtime rt;
    int sink = -1;
    std::vector<nlohmann::json> events;
};

// Height is left out, so a seat above the ground at the start still counts as 0 m away.
float overGround(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

TEST(SandboxPlayground, WallsCloseTheYardAndKeepAPushedChairIn) {
    Playground p;
    // Every way out of the yard meets a wall, at the height of a foot, a seat and a hop
    // (cast from a circle well past the challenges).
    tp::PhysicsWorld& physics = *tp::PhysicsWorld::of(p.rt.world());
    // Steps of 15 degrees give 24 directions, each at three heights: 72 rays. 0 degrees points
    // along +z, the way the chair faces the line.
    for (int deg = 0; deg < 360; deg += 15) {
        const float a = float(deg) * 3.14159265f / 180;
        const Vec3 dir{std::sin(a), 0, std::cos(a)};
        for (float height : {0.1f, 0.6f, 1.1f}) {
            tp::RaycastHit hit;
            // The ray runs from 27 m to 47 m out. With walls about 30 m from the middle a corner
            // lies about 42.4 m away, so the diagonal rays reach it too. ASSERT, because the next
            // check reads the object that was hit.
            ASSERT_TRUE(physics.raycast(Vec3{0, height, 0} + dir * 27, dir, 20.0f, tp::Layers::kAll, hit, false))
                << deg << " degrees at " << height << " m";
            // rfind with position 0 finds the text only at the very start, so 0 means that the
            // name begins with "Wall".
            EXPECT_EQ(hit.gameObject()->name().rfind("Wall", 0), 0u)
                << deg << " degrees at " << height << " m meets " << hit.gameObject()->name();
        }
    }
    // Shoved at each wall at a running pace for three seconds, the chair stays inside.
    struct Shove {
        Vec3 from, velocity;
    };
    // Each shove starts 26 m out and would cover 12 m at 4 m/s, ending near 38 m if nothing stood
    // in the way. The 30 m limit below therefore fails clearly when a wall is absent or lets the
    // chair through.
    for (const Shove& s : {Shove{{26, 0, 5}, {4, 0, 0}}, Shove{{-26, 0, 5}, {-4, 0, 0}}, Shove{{0, 0, 26}, {0, 0, 4}},
                           Shove{{0, 0, -26}, {0, 0, -4}}}) {
        p.chair().transform().setPosition(s.from);
        p.driveFor(s.velocity, 180);
        // Every body is checked and not just the seat, so a single leg pushed through a wall fails
        // the test.
        for (tp::RigidBody* b : p.chair().getComponentsInChildren<tp::RigidBody>()) {
            const Vec3 at = b->gameObject().transform().position();
            EXPECT_LT(std::abs(at.x), 30.0f) << b->gameObject().name() << " shoved along x " << s.velocity.x;
            EXPECT_LT(std::abs(at.z), 30.0f) << b->gameObject().name() << " shoved along z " << s.velocity.z;
        }
    }
}

TEST(SandboxPlayground, CorridorAheadOfTheStartIsClearAndTheLineHasNoCollider) {
    Playground p;
    tp::PhysicsWorld& physics = *tp::PhysicsWorld::of(p.rt.world());
    // Nothing but the ground in |x| < 2 m, z -3..25 m, up to 1.5 m.
    for (float z = -3; z <= 25; z += 0.5f)
        for (float x = -1.75f; x <= 1.75f; x += 0.5f) {
            // The spheres have a radius of 0.55 m and stand 0.5 m apart both ways, so neighbours
            // overlap and a thin object cannot hide between two samples.
            for (tp::Collider* c : physics.overlapSphere({x, 0.6f, z}, 0.55f, tp::Layers::kAll, true)) {
                // A collider may sit on a child object, such as a leg. Climbing to the root lets
                // the whole chair be recognised by one pointer.
                const tp::GameObject* root = &c->gameObject();
                while (root->parent()) root = root->parent();
                EXPECT_TRUE(root->name() == "Ground" || root == &p.chair())
                    << root->name() << " in the corridor at (" << x << ", " << z << ")";
            }
        }
    tp::GameObject* line = p.rt.world().findRoot("Line");
    ASSERT_NE(line, nullptr);
    // The children are searched as well, since a collider on any of them would be something for
    // the chair to catch on.
    EXPECT_EQ(line->getComponentInChildren<tp::Collider>(), nullptr);
}

TEST(SandboxPlayground, RampRisesFromTheGroundWithoutALipOntoItsRailedPlatform) {
    Playground p;
    tp::PhysicsWorld& physics = *tp::PhysicsWorld::of(p.rt.world());
    // Looks straight down from 3 m above the ground to 2 m below it and returns the topmost hit.
    // EXPECT is used because ASSERT cannot return from a lambda that gives back a value.
    auto surface = [&](float x, float z) {
        tp::RaycastHit hit;
        EXPECT_TRUE(physics.raycast({x, 3, z}, {0, -1, 0}, 5, tp::Layers::kAll, hit, false));
        return hit;
    };
    // The ramp is centred on x 5 and spans 3.5 to 6.5, so the outer two lines run 0.2 m inside its
    // edges, clear of the rails.
    for (float x : {3.7f, 5.0f, 6.3f}) {  // across its 3 m
        float last = surface(x, 2.0f).point.y;
        EXPECT_NEAR(last, 0, 1e-3f) << "flat ground before the foot";
        for (float z = 2.05f; z < 8.35f; z += 0.05f) {
            const float y = surface(x, z).point.y;
            // No lip and no gap: each 5 cm rises at most as a 10 degree slope does and
            // falls at most the 2 cm step down onto the platform (with the centimetre
            // Bullet's ray tests against boxes are good to).
            EXPECT_GE(y, last - 0.03f) << "at x " << x << ", z " << z;
            // The limit is 0.05 * tan(10°) + 0.01, about 0.019 m for each step. A 6 degree slope
            // rises about 0.005 m in that distance, while a lip of 2 cm would fail.
            EXPECT_LE(y - last, 0.05f * std::tan(10 * 3.14159265f / 180) + 0.01f) << "at x " << x << ", z " << z;
            last = y;
        }
        EXPECT_GT(last, 0.25f) << "on the platform";
        EXPECT_EQ(surface(x, 8.0f).gameObject()->name(), "RampTop");
    }
    // Rails on both sides and across the far end stand above the surface next to them.
    for (const Vec3 at : {Vec3{3.46f, 0, 4}, Vec3{6.54f, 0, 4}, Vec3{3.46f, 0, 7}, Vec3{6.54f, 0, 7}, Vec3{5, 0, 8.48f}}) {
        tp::RaycastHit rail = surface(at.x, at.z);
        // The ray meets the highest surface first, so a rail's name here shows that the rail
        // stands above whatever lies beside or under it.
        EXPECT_NE(rail.gameObject()->name().find("Rail"), std::string::npos)
            << at.x << ", " << at.z << " meets " << rail.gameObject()->name();
    }
}

TEST(SandboxPlayground, ResetKeyPadButtonAndCommandRespawnAtTheStart) {
    // Type 3 and not the default 0, so a reset that forgot the chair in use would show.
    Playground p(3);
    for (const char* how : {"press <Keyboard>/backspace", "gamepad press select", "reset"}) {
        p.chair().transform().setPosition({6, 0, 12});
        p.frames(10);
        // Kept for its address alone: the object is gone after the reset and must not be read
        // through this pointer.
        tp::GameObject* before = &p.chair();
        ASSERT_GT(overGround(p.seat().transform().position(), {}), 5.0f);
        // The pad is attached only for its own round, with a few frames to be noticed before its
        // button is pressed.
        if (std::string(how).rfind("gamepad", 0) == 0) {
            ASSERT_TRUE(p.con().execute("gamepad attach"));
            p.frames(5);
        }
        ASSERT_TRUE(p.con().execute(how)) << how;
        p.frames(2);
        // The key is let go after two frames, so the next round starts from a fresh press. The
        // console round sends the keyboard release as well, and its result is not looked at.
        p.con().execute(std::string(how).rfind("gamepad", 0) == 0 ? "gamepad release select"
                                                                  : "release <Keyboard>/backspace");
        EXPECT_NE(&p.chair(), before) << how << ": a fresh chair";
        EXPECT_EQ(p.controller().ChairID, 3) << how << ": of the same type";
        EXPECT_LT(overGround(p.seat().transform().position(), {}), 0.3f) << how;
        p.frames(30);
        EXPECT_TRUE(p.controller().ControlisOn) << how << ": and it answers its keys";
    }
    const auto resets = p.eventsOf("chair_reset");
    ASSERT_EQ(resets.size(), 3u);
    EXPECT_EQ(resets[0]["by"], "key");
    // The pad's button is reported as "key" too; only the command reports "console".
    EXPECT_EQ(resets[1]["by"], "key");
    EXPECT_EQ(resets[2]["by"], "console");
    EXPECT_EQ(resets[2]["chair"], 3);
    EXPECT_FALSE(p.con().execute("reset now"));
    EXPECT_EQ(p.eventsOf("chair_reset").size(), 3u) << "a refused command resets nothing";
}

TEST(SandboxPlayground, KeyHelpFollowsTheLiveBindingsAndKeepsItsQuadsOtherwise) {
    Playground p;
    EXPECT_NE(p.help().find("Legs forwards  Q W E R    backwards  A S D F"), std::string::npos) << p.help();
    EXPECT_NE(p.help().find("Abilities  G H    Reset  Backspace"), std::string::npos) << p.help();
    EXPECT_NE(p.help().find("Try: Ramp 6\u00B0, Step 0.12 m, Beam, Line 10 m"), std::string::npos) << p.help();
    EXPECT_NE(p.help().find("forwards LT LB RB RT, backwards D-pad left, D-pad up, Y, B"), std::string::npos)
        << p.help();
    auto* text = p.hud("Help").getComponent<tp::Text>();
    // The count is the reference for both checks: equal while nothing changes, greater once a new
    // key has changed the text.
    const uint64_t builds = text->quadBuildCount();
    p.frames(30);
    EXPECT_EQ(text->quadBuildCount(), builds) << "an unchanged help keeps its quads";

    // A rebinding at run time: LFF (key 1) to K, through the chair's interactive rebinding.
    auto choose = [&](const char* key) {
        // A failed ASSERT leaves only this lambda and the test goes on, so the checks after each
        // call still have to stand by themselves.
        ASSERT_TRUE(p.con().execute(std::string("press ") + key));
        p.frames(2);
        p.con().execute(std::string("release ") + key);
        p.frames(20);  // the rebinding's short wait for a better match
    };
    ASSERT_TRUE(p.con().execute("rebind 1"));
    EXPECT_FALSE(p.controller().ControlisOn) << "the chair's keys wait for the choice";
    choose("<Keyboard>/k");
    EXPECT_TRUE(p.controller().ControlisOn);
    // Bindings count from 0: Q is 0 and W is 1, so K takes the place of W and the other legs keep
    // their keys.
    EXPECT_NE(p.help().find("Legs forwards  Q K E R"), std::string::npos) << p.help();
    EXPECT_GT(text->quadBuildCount(), builds);
    // Cancelled: nothing changes, and the chair answers again.
    ASSERT_TRUE(p.con().execute("rebind 2"));
    choose("<Keyboard>/escape");
    EXPECT_TRUE(p.controller().ControlisOn);
    EXPECT_NE(p.help().find("Legs forwards  Q K E R"), std::string::npos) << p.help();
    // Four forward keys, four backward keys and two abilities make ten bindings, so the valid
    // numbers are 0 to 9. Text, no number and a second argument are refused as well.
    for (const char* bad : {"rebind 10", "rebind -1", "rebind x", "rebind", "rebind 1 2"})
        EXPECT_FALSE(p.con().execute(bad)) << bad;

    // Loaded from the record by the next chair: the stored K stays, and a stored swap shows too.
    auto kb = keybind::fromJson(ChairControl::defaultRemapping(8));
    // Entry 8 comes after the eight leg keys and is the first ability, so Z shows where G was. It
    // is written to the player's record and not to the chair, which is why a reset has to follow
    // before the help can show it.
    kb->bindings[0].path = "<Keyboard>/z";
    (*PlayerDataControl::playerdata.remapping)[8] = kb->toJson();
    ASSERT_TRUE(p.con().execute("reset"));
    p.frames(2);
    EXPECT_NE(p.help().find("Legs forwards  Q K E R"), std::string::npos) << p.help();
    EXPECT_NE(p.help().find("Abilities  Z H"), std::string::npos) << p.help();
    EXPECT_NE(p.tips().find("This chair gets up: A+S+D+F 1.5 s, then Z+H, again"), std::string::npos)
        << "the chair's tips name the keys in force: " << p.tips();
}

TEST(SandboxPlayground, KeyHelpTellsHowTheChairInUseGetsUpAndOntoTheStep) {
    Playground p;
    EXPECT_NE(p.tips().find("Up the step: back up to it, A+F 1 s, let go, twice"), std::string::npos) << p.tips();
    // Another chair with the same keys: the tips are that chair's.
    ASSERT_TRUE(p.con().execute("chair 5"));
    p.frames(3);
    EXPECT_NE(p.tips().find("This chair gets up: H 1.5 s, let go, again"), std::string::npos) << p.tips();
    EXPECT_NE(p.tips().find("Up the step: G a moment, then H 1.5 s"), std::string::npos) << p.tips();
    for (int type = 0; type < kChairTypeCount; ++type) {
        SCOPED_TRACE(type);
        const ChairTip& tip = chairTip(type);
        // Each placeholder in a tip is filled with "K", so a '{' left in the result means one that
        // withKeys could not resolve.
        for (const char* text : {tip.getUp, tip.step})
            EXPECT_EQ(ChallengeLabel::withKeys(text, [](int) { return std::string("K"); }).find('{'), std::string::npos)
                << text;
    }
}

TEST(SandboxPlayground, ControlLabelsReadAsAPlayerNamesThem) {
    // The last two rows are the edge cases: upper and lower case make no difference in a path, and
    // text that is no control path comes back unchanged.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"<Keyboard>/q", "Q"},           {"<Keyboard>/leftArrow", "Left Arrow"}, {"<Keyboard>/backspace", "Backspace"},
        {"<Keyboard>/1", "1"},           {"<Gamepad>/leftTrigger", "LT"},        {"<Gamepad>/dpad/up", "D-pad up"},
        {"<Gamepad>/buttonSouth", "A"},  {"<Gamepad>/select", "Back"},           {"<Mouse>/leftButton", "Left Mouse"},
        {"<keyboard>/SPACE", "Space"},   {"nonsense", "nonsense"},
    };
    for (const auto& [path, label] : cases) EXPECT_EQ(KeyHelp::controlLabel(path), label) << path;
    EXPECT_EQ(KeyHelp::helpText(nullptr, nullptr).find("Legs"), std::string::npos) << "no chair, no chair keys";
}

TEST(SandboxPlayground, ReadoutFollowsAMovingChairAndSettlesWhenItStops) {
    Playground p;
    EXPECT_LT(p.readout().speed(), 0.2f) << "standing at the start";
    const Vec3 from = p.seat().transform().position();
    p.driveFor({0, 0, 1.5f}, 120);
    EXPECT_NEAR(p.readout().speed(), 1.5f, 0.2f);
    // Distance is measured from the world's origin, where the chair starts, and not from `from`,
    // which only proves that the chair moved.
    EXPECT_NEAR(p.readout().distance(), overGround(p.seat().transform().position(), {}), 0.1f);
    EXPECT_GT(overGround(p.seat().transform().position(), from), 2.5f);
    p.driveFor({0, 0, 0}, 90);
    EXPECT_LT(p.readout().speed(), 0.2f) << "stopped";
    const std::string shown = p.hud("Readout").getComponent<tp::Text>()->text();
    EXPECT_NE(shown.find("m/s"), std::string::npos) << shown;
    EXPECT_NE(shown.find("From start"), std::string::npos) << shown;
    ASSERT_TRUE(p.con().execute("reset"));
    p.frames(3);
    // The reset carries the seat about 3 m back at once. Taken as motion, that jump would give a
    // very high speed, and three frames leave little time to hide it.
    EXPECT_LT(p.readout().speed(), 0.2f) << "a reset is not a motion";
    EXPECT_LT(p.readout().distance(), 0.3f);
}

TEST(SandboxPlayground, CrossingTheLineIsTimedFromTheFirstMoveAndReportedOnce) {
    struct Case {
        float x;
        bool crosses;
    };
    // x 0 and 1.8 pass over the line, 3.5 passes beside it. Each case needs its own Playground,
    // because a chair reports its crossing once.
    for (const Case& c : {Case{0, true}, Case{1.8f, true}, Case{3.5f, false}}) {
        Playground p;
        p.chair().transform().setPosition({c.x, 0, 8.5f});
        p.frames(30);  // an idle half second is not counted
        // The press is the first move and starts the clock. The pushing below sets velocities
        // directly and presses no key.
        ASSERT_TRUE(p.con().execute("press <Keyboard>/w"));
        p.frames(6);
        p.con().execute("release <Keyboard>/w");
        // From z 8.5 this carries the chair about 3 m, to near z 11.5, well past the line at 10 m.
        p.driveFor({0, 0, 1.5f}, 120);
        // Read now and compared later, because the two further runs take about 4 s and the message
        // has gone by then.
        const std::string message = p.hud("MessagePanel/Message").getComponent<tp::Text>()->text();
        const bool backed = p.hud("MessagePanel").activeInHierarchy();
        p.driveFor({0, 0, -1.5f}, 120);  // back over it
        p.driveFor({0, 0, 1.5f}, 120);   // and across again
        const auto crossed = p.eventsOf("line_crossed");
        if (!c.crosses) {
            EXPECT_TRUE(crossed.empty()) << "beside the line at x " << c.x;
            continue;
        }
        ASSERT_EQ(crossed.size(), 1u) << "one report per chair, at x " << c.x;
        EXPECT_EQ(crossed[0]["line"], "Line");
        EXPECT_EQ(crossed[0]["chair"], 0);
        const double seconds = crossed[0]["seconds"];
        // About 1.5 m at 1.5 m/s after the press, not counting the idle start.
        EXPECT_GT(seconds, 0.6);
        // 1.5 m at 1.5 m/s takes 1 s, and the held key adds about 0.1 s. Counting the idle half
        // second too would bring the time to about 1.6 s, the limit.
        EXPECT_LT(seconds, 1.6);
        EXPECT_EQ(crossed[0]["text"], LineCrossing::timeText(seconds));
        EXPECT_EQ(message, "Line 10 m crossed in " + LineCrossing::timeText(seconds));
        EXPECT_TRUE(backed);
        EXPECT_EQ(p.hud("MessagePanel/Message").getComponent<tp::Text>()->text(), "") << "the message goes after a while";
        EXPECT_FALSE(p.hud("MessagePanel").activeInHierarchy());
    }
}

TEST(SandboxPlayground, TimeTextRoundsDown) {
    // 59.9999 must not round up to a full minute, minutes run on past 99 without hours, and a
    // negative time shows as zero.
    const std::vector<std::pair<double, const char*>> cases = {
        {0, "00:00.000"}, {7.34, "00:07.340"}, {59.9999, "00:59.999"}, {61.5, "01:01.500"}, {6000, "100:00.000"},
        {-1, "00:00.000"},
    };
    for (const auto& [s, text] : cases) EXPECT_EQ(LineCrossing::timeText(s), text) << s;
    // 0.02f is slightly less than 0.02, so the product is about 7.3399998. Plain cutting would
    // show 7.339, so timeText has to forgive an error this small and still cut 59.9999 down.
    EXPECT_EQ(LineCrossing::timeText(367 * double(0.02f)), "00:07.340") << "steps counted in floats";
}

TEST(SandboxPlayground, ChallengeLabelsStandOverTheirPiecesWhileInView) {
    Playground p;
    p.frames(2);
    auto label = [&](const char* name) { return p.hud(name).getComponent<tp::Text>()->text(); };
    auto x = [&](const char* name) { return tp::rectOf(p.hud(name)).anchoredPosition.x; };
    EXPECT_EQ(label("StepLabel"), "Step 0.12 m");
    EXPECT_EQ(label("LineLabel"), "Line 10 m");
    EXPECT_EQ(label("BeamLabel"), "Beam");
    EXPECT_EQ(label("RampLabel"), "Ramp 6\u00B0");
    // On a 1280-unit canvas: the step to the left of the line, the ramp to its right.
    EXPECT_LT(x("StepLabel"), 640 - 200);
    EXPECT_NEAR(x("LineLabel"), 640, 40);
    EXPECT_GT(x("RampLabel"), 640 + 200);
    // Past them all, facing on: the challenges are behind the camera.
    p.chair().transform().setPosition({0, 0, 24});
    // The camera needs time to follow the chair to its new place before the labels are judged.
    p.frames(90);
    // A label out of view has empty text while its object stays, so the lookup by name still
    // works.
    for (const char* name : {"StepLabel", "LineLabel", "BeamLabel", "RampLabel"}) EXPECT_EQ(label(name), "") << name;
}
