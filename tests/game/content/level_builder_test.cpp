// The level table's builder: a row's pieces become static and moving bodies
// that behave as written, and a bad row is refused whole with a message that
// names the piece.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/camera/orbit_camera_rig.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/arena/StoneBallA.h"
#include "game/content/PhysicsLayers.h"
#include "game/content/levels/LevelBuilder.h"
#include "game/content/levels/LevelTable.h"
#include "game/course/SavePoints.h"

using namespace tetrapod;
using tp::Vec3;

namespace {

// A small yard: a crate dropped over a ledge, a pebble dropped on a slope.
LevelRow yard() {
    // The order of the pieces is part of the fixture: the bad-row cases below reach them by index
    // (0 Floor, 1 Ledge, 2 Crate, 3 Slope, 4 Pebble, 5 Pole, 6 Finish). Add new pieces at the end,
    // or those cases spoil the wrong one and their expected messages no longer match.
    return LevelRow{
        .name = "Yard",
        .gravity = {0, -9.81f, 0},
        .solverIterations = 12,
        .pieces =
            {
                {.name = "Floor", .kind = PieceKind::Plane, .size = {20, 0, 20}, .material = {.friction = 0.8f},
                 .tile = 2},
                {.name = "Ledge", .kind = PieceKind::Step, .position = {0, 0.25f, 0}, .size = {2, 0.5f, 2}},
                {.name = "Crate", .kind = PieceKind::Box, .position = {0, 2, 0}, .size = {0.4f, 0.4f, 0.4f},
                 .mass = 2},
                {.name = "Slope", .kind = PieceKind::Ramp, .position = {5, 0.5f, 0}, .rotation = {-20, 0, 0},
                 .size = {2, 0.1f, 4}},
                {.name = "Pebble", .kind = PieceKind::Ball, .position = {5, 1.2f, 0}, .size = {0.3f, 0.3f, 0.3f},
                 .layer = "Stone", .tag = "Stone", .mass = 1, .stone = true},
                {.name = "Pole", .kind = PieceKind::Marking, .position = {-2, 1, 2}, .size = {0.1f, 2, 0.1f},
                 .shape = tp::Primitive::Cylinder},
                {.name = "Finish", .kind = PieceKind::Line, .position = {0, 0.005f, 3}, .size = {4, 0.01f, 0.2f},
                 .label = "Finish"},
            },
        .lights = {{.name = "Sun", .rotation = {50, 0, 0}, .intensity = 0.7f}},
        .start = {.position = {1, 0, 1}, .facing = 90},
        .savePoints = {{.position = {3, 0.5f, 3}, .radius = 0.6f, .facing = {1, 0, 0}}},
        .stoneTargets = {{.position = {-3, 0.2f, 6}}, {.position = {-2, 0.2f, 6}}},
        .goal = GoalPad{.position = {-4, 0, -4}},
        .camera = {.position = {0, 3, -4}, .orbits = {{{3, 2}, {1.5f, 3}, {0.5f, 2.5f}}}, .vertical = 0.25f},
    };
}

// A fresh world with the game's layers installed before any level is built into it. The world must
// be declared first, because the initialiser of the physics reference already uses it.
struct LevelWorld {
    tp::World world;
    tp::PhysicsWorld& physics = PhysicsLayers::install(world);
    // Steps whole frames of 1/60 s and drops a remainder: 3 s gives 180 frames, while anything
    // under 1/60 s gives none.
    void seconds(float s) {
        for (int i = 0; i < int(s * 60); ++i) world.runFrame(1.0f / 60.0f);
    }
    // Looks among root objects only. A missing name throws, so the caller can use the reference at
    // once and the failure says which object was absent.
    tp::GameObject& object(const char* name) {
        tp::GameObject* o = world.findRoot(name);
        if (!o) throw std::runtime_error(std::string("no object ") + name);
        return *o;
    }
    // The trigger colliders on `layer` around a point.
    std::vector<tp::Collider*> triggersAt(Vec3 p, int layer) {
        std::vector<tp::Collider*> out;
        // The query takes in all layers, so the solid colliders near the point are sorted out
        // here. Callers expect exactly one hit, which also shows that no second trigger on that
        // layer reaches the point.
        for (tp::Collider* c : physics.overlapSphere(p, 0.05f, tp::Layers::kAll, true))
            if (c->isTrigger() && c->gameObject().layer() == layer) out.push_back(c);
        return out;
    }
};

}  // namespace

TEST(LevelBuilder, RowBecomesBodiesThatBehaveAsWritten) {
    LevelWorld w;
    buildLevel(w.world, yard());
    EXPECT_EQ(w.physics.solverIterations(), 12);

    EXPECT_EQ(w.object("Ledge").layer(), PhysicsLayers::Ground);
    EXPECT_EQ(w.object("Ledge").getComponent<tp::RigidBody>(), nullptr) << "a step is static";
    tp::GameObject& pebble = w.object("Pebble");
    EXPECT_EQ(pebble.layer(), PhysicsLayers::Stone);
    EXPECT_EQ(pebble.tag(), "Stone");
    EXPECT_NE(pebble.getComponent<StoneBallA>(), nullptr) << "a stone knocks";
    // The row gives 0.3 m across, so the collider's radius is 0.3 / 2 = 0.15.
    EXPECT_FLOAT_EQ(pebble.getComponent<tp::SphereCollider>()->radius(), 0.15f) << "size is the diameter";
    EXPECT_FLOAT_EQ(w.object("Floor").getComponent<tp::PlaneCollider>()->friction(), 0.8f);
    // 2 m tiles: a checker the floor's own material draws, half a cell per metre.
    const tp::Material& floorLook = w.object("Floor").find("Look")->getComponent<tp::MeshRenderer>()->material();
    EXPECT_EQ(floorLook.pattern, tp::MaterialPattern::Checker);
    EXPECT_FLOAT_EQ(floorLook.patternScale, 0.5f);
    // The floor carries occlusion baked from the static pieces; the moving
    // pebble darkens what it nears as it goes, the static ledge does not.
    EXPECT_FALSE(w.object("Floor").find("Look")->getComponent<tp::MeshRenderer>()->mesh()->occlusion.empty());
    EXPECT_TRUE(pebble.find("Look")->getComponent<tp::MeshRenderer>()->contactShadows);
    EXPECT_FALSE(w.object("Ledge").find("Look")->getComponent<tp::MeshRenderer>()->contactShadows);

    // Copied before the world runs, since the transform is live and would afterwards give only the
    // final position.
    const Vec3 pebbleStart = pebble.transform().position();
    // The crate's underside starts at 2 - 0.2 = 1.8 m, which is 1.3 m above the ledge. That fall
    // takes about 0.5 s, so over 2 s are left for it to settle.
    w.seconds(3);
    // The crate lands on the ledge (top at 0.5 m) and stays there.
    Vec3 crate = w.object("Crate").transform().position();
    // The position is the crate's centre: the ledge's top at 0.25 + 0.25 = 0.5 m plus half the
    // crate's height of 0.4 m, so 0.7 m.
    EXPECT_NEAR(crate.y, 0.5f + 0.2f, 0.02f);
    EXPECT_NEAR(crate.x, 0, 0.05f);
    // The pebble runs down the slope and off it.
    Vec3 moved = pebble.transform().position() - pebbleStart;
    // Height is left out, so a pebble that merely dropped straight down would not pass. Taking the
    // length of x and z together leaves the direction of the run open.
    EXPECT_GT(std::hypot(moved.x, moved.z), 1.0f);

    // Markings and lines are drawn, never touched: the crate's neighbours fall through nothing.
    for (const char* drawn : {"Pole", "Finish"}) {
        EXPECT_EQ(w.object(drawn).getComponentInChildren<tp::Collider>(), nullptr) << drawn;
        tp::GameObject* look = w.object(drawn).find("Look");
        ASSERT_NE(look, nullptr) << drawn;
        EXPECT_NE(look->getComponent<tp::MeshRenderer>(), nullptr) << drawn;
    }
    EXPECT_EQ(w.object("Pole").find("Look")->transform().localScale(), (Vec3{0.1f, 1, 0.1f}))
        << "a cylinder of unit radius and height 2 drawn at the piece's extent";

    EXPECT_EQ(w.triggersAt({3, 0.5f, 3}, PhysicsLayers::SavePoint).size(), 1u) << "the save point";
    std::vector<tp::Collider*> goal = w.triggersAt({-4, 0.5f, -4}, PhysicsLayers::SavePoint);
    ASSERT_EQ(goal.size(), 1u) << "the goal trigger over the pad, where the feet look for save points";
    // The goal shares its layer with the save points, so only the object's name tells which of the
    // two was found.
    EXPECT_EQ(goal[0]->gameObject().name(), "Goal");

    // The save point faces the row's way and its disc lights when activated.
    SavePoints* save = w.object("SavePoint0").getComponent<SavePoints>();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->facing, (Vec3{1, 0, 0}));
    EXPECT_EQ(save->checkid, -1) << "a save point is no stone target";
    ASSERT_TRUE(save->mesh);
    EXPECT_FALSE(save->mesh->material().unlit);
    // Lighting and resetting are checked as a pair, with the material read anew after each call,
    // so a disc that lights but stays lit fails too.
    save->setsavepoint();
    EXPECT_TRUE(save->mesh->material().unlit) << "lit: drawn glowing";
    save->resetsavepoint();
    EXPECT_FALSE(save->mesh->material().unlit);

    // Stone targets: trigger boxes numbered in row order, never a place to save.
    for (int i = 0; i < 2; ++i) {
        // Repeats the row's positions: x is -3 for target 0 and -2 for target 1. The index found
        // at each place must therefore follow the order in the row.
        const Vec3 at{-3.0f + float(i), 0.2f, 6};
        std::vector<tp::Collider*> found = w.triggersAt(at, PhysicsLayers::SavePoint);
        ASSERT_EQ(found.size(), 1u) << "stone target " << i;
        auto* target = found[0]->gameObject().getComponent<SavePoints>();
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->checkid, i);
        EXPECT_TRUE(target->isstartorend);
    }

    tp::GameObject& cam = w.object("Main Camera");
    EXPECT_EQ(cam.tag(), "MainCamera");
    auto* rig = cam.getComponent<tp::OrbitCameraRig>();
    ASSERT_NE(rig, nullptr);
    // The middle orbit is written {1.5, 3} in the row. Expecting 3 here catches a swap of its two
    // numbers.
    EXPECT_FLOAT_EQ(rig->orbits[1].radius, 3);
    EXPECT_FLOAT_EQ(rig->yAxis.value, 0.25f);
    EXPECT_FLOAT_EQ(w.object("Sun").getComponent<tp::Light>()->intensity, 0.7f);
}

TEST(LevelBuilder, BadRowIsRefusedWholeNamingThePiece) {
    // Ordered comparisons with NaN are false, so a plain test for size <= 0 would let it through.
    // The cases using it need the builder to check for finite values.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case spoils one thing in an otherwise good row, so the message must come from that
    // change.
    struct Case {
        std::function<void(LevelRow&)> spoil;
        std::string message;  // part of the error
    };
    // Several cases sit right on a limit: a padBelow of 0.6 equals the save point's radius, and
    // fogEnd equals fogStart. Resizing the stone targets to 5 adds three default ones, and the
    // error must be about the count.
    const std::vector<Case> cases = {
        {[](LevelRow& r) { r.pieces[2].kind = PieceKind(9); }, "piece 'Crate': unknown piece kind 9"},
        {[](LevelRow& r) { r.pieces[1].size.y = -0.5f; }, "piece 'Ledge' (step): size must be positive"},
        {[](LevelRow& r) { r.pieces[2].size.z = 0; }, "piece 'Crate' (box): size must be positive"},
        {[&](LevelRow& r) { r.pieces[0].size.x = nan; }, "piece 'Floor' (plane): size x and z"},
        {[](LevelRow& r) { r.pieces[4].size.x = 0; }, "piece 'Pebble' (ball): size x (the diameter)"},
        {[](LevelRow& r) { r.pieces[3].mass = 5; }, "piece 'Slope' (ramp): only boxes and balls may have a mass"},
        {[](LevelRow& r) { r.pieces[2].mass = -1; }, "piece 'Crate' (box): mass"},
        {[](LevelRow& r) { r.pieces[4].layer = "Lava"; }, "piece 'Pebble' (ball): unknown layer 'Lava'"},
        {[](LevelRow& r) { r.pieces[3].name = "Ledge"; }, "piece 'Ledge': the name is used twice"},
        {[](LevelRow& r) { r.pieces[1].tile = 1; }, "only a plane has checker tiles"},
        {[](LevelRow& r) { r.pieces[4].material.bounciness = 2; }, "bounciness within 0..1"},
        {[&](LevelRow& r) { r.pieces[2].position.y = nan; }, "piece 'Crate' (box): position and rotation"},
        {[](LevelRow& r) { r.savePoints[0].radius = 0; }, "save point 0"},
        {[](LevelRow& r) { r.savePoints[0].facing = {0, 1, 0}; }, "save point 0: facing"},
        {[](LevelRow& r) { r.savePoints[0].padBelow = 0.6f; }, "save point 0: its disc must lie within the sphere"},
        {[](LevelRow& r) { r.stoneTargets.resize(5); }, "at most 4 stone targets, got 5"},
        {[](LevelRow& r) { r.stoneTargets[1].size.y = 0; }, "stone target 1: needs a finite position and a positive size"},
        {[&](LevelRow& r) { r.stoneTargets[0].position.x = nan; }, "stone target 0"},
        {[](LevelRow& r) { r.goal->size.x = -2; }, "goal pad"},
        {[](LevelRow& r) { r.camera.orbits[2].radius = 0; }, "camera"},
        {[](LevelRow& r) { r.pieces[5].shape = tp::Primitive::Capsule; }, "piece 'Pole' (marking): a marking is drawn as"},
        {[](LevelRow& r) { r.pieces[6].mass = 1; }, "piece 'Finish' (line): only boxes and balls may have a mass"},
        {[](LevelRow& r) { r.pieces[6].size.z = 0; }, "piece 'Finish' (line): size must be positive"},
        {[](LevelRow& r) { r.pieces[6].label = nullptr; }, "piece 'Finish' (line): label is missing"},
        {[](LevelRow& r) { r.look.fogEnd = r.look.fogStart; }, "look: fog"},
    };
    for (const Case& c : cases) {
        // A new world and a new row for each case, so neither an earlier change nor a leftover
        // object can affect the next one.
        LevelWorld w;
        LevelRow row = yard();
        c.spoil(row);
        try {
            buildLevel(w.world, row);
            // Reached only if the bad row was accepted. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "built a row with: " << c.message;
        } catch (const LevelError& e) {
            // Only part of the text is compared, which leaves the rest of the wording free. The
            // level's name is checked separately, because the table holds many rows.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("level 'Yard'"), std::string::npos) << e.what();
        }
        // Holds only if a refused row leaves no root object behind, even when the fault is in a
        // late piece, the camera or the look. It also relies on installing the layers adding no
        // root objects.
        EXPECT_TRUE(w.world.roots().empty()) << "nothing built for: " << c.message;
    }
}

TEST(LevelBuilder, TableRowsAllBuild) {
    // Stops here on an empty table, since the loop below would then pass without building
    // anything.
    ASSERT_FALSE(levelTable().empty());
    EXPECT_NE(levelRow("Sandbox"), nullptr);
    EXPECT_EQ(levelRow("Nowhere"), nullptr);
    for (const LevelRow& row : levelTable()) {
        // Each row gets its own world, so objects of one level cannot meet those of another. The
        // rows are only built, with no frames run.
        LevelWorld w;
        EXPECT_NO_THROW(buildLevel(w.world, row)) << row.name;
    }
}
