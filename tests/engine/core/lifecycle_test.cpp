// Component lifecycle order, activation, deferred destruction and handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

using namespace tp;

namespace {
// Records every lifecycle hook as text in one shared log and compares the log with the expected
// order. Probe writes its id and the hook's name, and the tests clear the log between phases so
// that each comparison covers one phase only. The World is driven by hand with chosen frame
// lengths, which decide whether a fixed step falls in a frame. The later tests cover handles to
// destroyed objects and the lookups by name, tag and path.
std::vector<std::string> g_log;

struct Probe : Component {
    std::string id = "p";
    void awake() override { g_log.push_back(id + ".awake"); }
    void onEnable() override { g_log.push_back(id + ".enable"); }
    void start() override { g_log.push_back(id + ".start"); }
    void update() override { g_log.push_back(id + ".update"); }
    void fixedUpdate() override { g_log.push_back(id + ".fixed"); }
    void lateUpdate() override { g_log.push_back(id + ".late"); }
    void onDisable() override { g_log.push_back(id + ".disable"); }
    void onDestroy() override { g_log.push_back(id + ".destroy"); }
};

// Counts only; overrides no per-frame hook.
struct Passive : Component {
    int awakes = 0;
    void awake() override { ++awakes; }
};

struct LifecycleTest : ::testing::Test {
    // The log is global and would otherwise carry over from the test before.
    void SetUp() override { g_log.clear(); }
    World world;
};
}  // namespace

TEST_F(LifecycleTest, FrameOrderIsAwakeEnableStartFixedUpdateLate) {
    GameObject* o = world.createObject("A");
    o->addComponent<Probe>();
    // On an active object both hooks run inside addComponent; start waits for the next frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.awake", "p.enable"}));
    g_log.clear();
    world.runFrame(0.02f);  // exactly one fixed step
    // start comes ahead of the first fixed step, so a component is started before any of its
    // per-frame hooks run.
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.start", "p.fixed", "p.update", "p.late"}));
    g_log.clear();
    world.runFrame(0.01f);  // no fixed step this frame
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.update", "p.late"}));
}

TEST_F(LifecycleTest, TemplateAwakesOnlyOnceTheWholeTreeExists) {
    bool childSeenInAwake = false;
    struct Looker : Component {
        bool* seen = nullptr;
        void awake() override { *seen = gameObject().find("Leg/Foot") != nullptr; }
    };
    TemplateFn chairLike = [&](GameObject& root) {
        // The pointer is set only after addComponent returns. If awake ran inside that call, as it
        // does outside a template, it would write through a null pointer and find no Leg/Foot.
        root.addComponent<Looker>()->seen = &childSeenInAwake;
        GameObject* leg = root.world().createObject("Leg", &root);
        root.world().createObject("Foot", leg);
    };
    GameObject* a = world.instantiate(chairLike, "Thing");
    GameObject* b = world.instantiate(chairLike, "Thing");
    EXPECT_TRUE(childSeenInAwake);
    EXPECT_NE(a, b);
    EXPECT_NE(a->find("Leg/Foot"), nullptr);
    EXPECT_EQ(b->find("Leg/Nope"), nullptr);
}

TEST_F(LifecycleTest, InactiveObjectsAwakeWhenFirstActivated) {
    GameObject* parent = world.createObject("Parent");
    GameObject* child = world.createObject("Child", parent);
    parent->setActive(false);
    // The child is active itself, but its parent is not, so even awake is held back.
    auto* p = child->addComponent<Probe>();
    EXPECT_TRUE(g_log.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->setActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.awake", "p.enable"}));
    g_log.clear();
    parent->setActive(false);
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.disable"}));
    g_log.clear();
    world.runFrame(0.02f);
    EXPECT_TRUE(g_log.empty()) << "inactive components take no part in the frame";
    parent->setActive(true);
    // A frame of zero length holds no fixed step, yet update and lateUpdate still run.
    world.runFrame(0.0f);
    // awake is not repeated, while start runs only now because the component was inactive in the
    // earlier frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.enable", "p.start", "p.update", "p.late"}));
    p->setEnabled(false);
    EXPECT_EQ(g_log.back(), "p.disable");
}

TEST_F(LifecycleTest, DestructionIsDeferredAndHandlesReadEmptyAfterwards) {
    GameObject* o = world.createObject("A");
    GameObject* child = world.createObject("B", o);
    Probe* p = child->addComponent<Probe>();
    Ref<GameObject> ro = o;
    Ref<Probe> rp = p;
    // Uses up the probe's start, so the log below holds only the hooks of the frame in which it
    // dies.
    world.runFrame(0.0f);
    g_log.clear();

    struct Killer : Component {
        Ref<GameObject> target;
        // destroy only schedules the removal; the object stays whole until the frame ends, so
        // other components can go on using it.
        void update() override { gameObject().world().destroy(target.get()); }
    };
    GameObject* k = world.createObject("Killer");
    k->addComponent<Killer>()->target = ro;
    world.runFrame(0.0f);  // Killer starts and destroys A during update
    // A's probe still got its update this frame; then disable and destroy at frame end.
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.update", "p.late", "p.disable", "p.destroy"}));
    // Destroying the parent takes the child and its components along, so the handle to the child's
    // probe empties as well.
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rp);
    EXPECT_EQ(rp.get(), nullptr);
    EXPECT_EQ(world.findRoot("A"), nullptr);
}

TEST_F(LifecycleTest, ReusedSlotDoesNotRevivePriorHandle) {
    Ref<GameObject> old = world.createObject("Old");
    // This takes effect without waiting for a frame, so the new object can take over the freed
    // slot.
    world.destroyImmediate(old.get());
    GameObject* fresh = world.createObject("Fresh");
    // A handle has to tell the old occupant of a slot from the new one, or it would silently point
    // to Fresh.
    EXPECT_FALSE(old);
    EXPECT_TRUE(Ref<GameObject>(fresh));
}

TEST_F(LifecycleTest, OnlyHooksATypeOverridesAreScheduled) {
    GameObject* o = world.createObject("A");
    auto* passive = o->addComponent<Passive>();
    EXPECT_EQ(passive->awakes, 1);
    world.runFrame(0.02f);  // must not crash or call anything else
    SUCCEED();
}

TEST_F(LifecycleTest, FindByNameTagAndPath) {
    GameObject* canvas = world.createObject("CustomCanvas");
    GameObject* panel = world.createObject("Panel", canvas);
    GameObject* dialog = world.createObject("LoopDialog", panel);
    dialog->setTag("Dialog");
    EXPECT_EQ(world.findByPath("CustomCanvas/Panel/LoopDialog"), dialog);
    EXPECT_EQ(canvas->find("Panel/LoopDialog"), dialog);
    EXPECT_EQ(world.find("LoopDialog"), dialog);
    EXPECT_EQ(world.findWithTag("Dialog"), dialog);
    EXPECT_EQ(canvas->child(0), panel);
    // An index past the last child gives null.
    EXPECT_EQ(canvas->child(1), nullptr);
    EXPECT_EQ(dialog->path(), "CustomCanvas/Panel/LoopDialog");
    // Only the panel is hidden; the dialog becomes inactive through its parent.
    panel->hide();
    EXPECT_EQ(world.find("LoopDialog"), nullptr) << "find skips inactive objects";
    EXPECT_EQ(world.findByPath("CustomCanvas/Panel/LoopDialog"), dialog) << "paths reach inactive ones";
}
