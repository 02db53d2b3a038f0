#include "game/content/sandbox/Sandbox.h"

#include <charconv>

#include "engine/camera/orbit_camera_rig.h"
#include "engine/console/console.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui.h"
#include "game/arena/StoneBallA.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/content/chairs/ChairRigs.h"
#include "game/content/chairs/ChairSounds.h"
#include "game/content/PhysicsLayers.h"

namespace tetrapod {

namespace {
using tp::Color;
using tp::Vec3;

constexpr int kGroundLayer = PhysicsLayers::Ground;
constexpr float kGroundHalf = 30;  // the visible ground, metres from the centre
constexpr float kTile = 1;         // one checker tile: a metre, so motion reads at a glance

// The darker half of a checker over the ground as one mesh (one draw call),
// lying just above the plane so the two never fight for depth.
std::shared_ptr<tp::Mesh> checkerTiles() {
    auto m = std::make_shared<tp::Mesh>();
    m->name = "SandboxChecker";
    const int n = int(2 * kGroundHalf / kTile);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) {
            if ((i + k) % 2) continue;
            const float x0 = -kGroundHalf + float(i) * kTile, z0 = -kGroundHalf + float(k) * kTile;
            const auto base = uint32_t(m->positions.size());
            for (Vec3 p : {Vec3{x0, 0, z0}, Vec3{x0 + kTile, 0, z0}, Vec3{x0 + kTile, 0, z0 + kTile},
                           Vec3{x0, 0, z0 + kTile}}) {
                m->positions.push_back(p);
                m->normals.push_back(Vec3::up());
            }
            // Wound so that (b-a) x (c-a) points up.
            m->indices.insert(m->indices.end(), {base, base + 3, base + 2, base, base + 2, base + 1});
        }
    }
    return m;
}

// Frames the chair from behind and a little above, with the horizon in view.
void setSandboxOrbits(tp::OrbitCameraRig& rig) {
    rig.orbits[0] = {2.4f, 3.2f};   // top
    rig.orbits[1] = {1.3f, 3.4f};   // middle
    rig.orbits[2] = {0.35f, 3.0f};  // bottom
    rig.yAxis.value = 0.5f;
}

// The keys, on screen for a newcomer.
void addHelp(tp::World& world) {
    tp::GameObject* canvasObj = world.createObject("HelpCanvas");
    auto* canvas = canvasObj->addComponent<tp::Canvas>();
    canvas->referenceResolution = {1280, 720};
    tp::rectOf(*canvasObj);
    tp::GameObject* label = world.createObject("Help", canvasObj);
    auto* text = label->addComponent<tp::Text>();
    text->setText("Q W E R: legs forwards   A S D F: legs backwards\n"
                  "(left-back, left-front, right-front, right-back)\n"
                  "G H: abilities   Mouse / right stick: look around\n"
                  "Pad: LT LB RB RT forwards, d-pad left, d-pad up, Y, B backwards, X A abilities\n"
                  "` or F1: console (type chair 0-7 for another chair)");
    text->fontSize = 20;
    text->color = tp::UiColor(1, 1, 1);
    text->raycastTarget = false;
    tp::rectOf(*label).place({0, 0}, {20, 14}, {900, 130});
    tp::rectOf(*label).pivot = {0, 0};
}

bool parseType(const std::string& text, int& out) {
    int v = -1;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v < 0 || v >= kChairTypeCount) return false;
    out = v;
    return true;
}

// A static box with a look: the ramp and the step.
void addBlock(tp::World& world, const char* name, Vec3 pos, tp::Quat rot, Vec3 size, Color color) {
    tp::GameObject* obj = world.createObject(name);
    obj->setLayer(kGroundLayer);
    obj->transform().setPositionAndRotation(pos, rot);
    obj->addComponent<tp::BoxCollider>()->setSize(size);
    tp::GameObject* look = world.createObject("Look", obj);
    look->transform().setLocalScale(size);
    look->addComponent<tp::MeshRenderer>(tp::Primitive::Box, color);
}

void addBall(tp::World& world, int i, Vec3 pos, float radius) {
    tp::GameObject* ball = world.createObject("Ball" + std::to_string(i));
    ball->setTag("Stone");
    ball->setLayer(PhysicsLayers::Stone);
    ball->transform().setPosition(pos);
    auto* body = ball->addComponent<tp::RigidBody>();
    body->setMass(1.5f);
    body->setAngularDrag(0.3f);
    ball->addComponent<tp::SphereCollider>()->setRadius(radius);
    tp::GameObject* look = world.createObject("Look", ball);
    look->transform().setLocalScale(Vec3::one() * (2 * radius));
    look->addComponent<tp::MeshRenderer>(tp::Primitive::Sphere, Color::hex(0x8E8E86));
    auto* knock = ball->addComponent<StoneBallA>();
    knock->isbottom = true;
    knock->clip = stoneKnockClip();
}

void followSeat(tp::World& world, tp::GameObject* chair) {
    tp::GameObject* cam = world.findRoot("Main Camera");
    if (!cam || !chair) return;
    if (auto* rig = cam->getComponent<tp::OrbitCameraRig>()) {
        tp::GameObject* seat = chairSeat(*chair);
        rig->follow = seat;
        rig->lookAt = seat;
        rig->recenterHeading = true;  // the view swings behind the chair
        rig->snap();
    }
}
}  // namespace

void Sandbox::build(tp::World& world) {
    // The scene states its physics settings rather than trusting defaults.
    if (auto* pw = tp::PhysicsWorld::of(world)) {
        pw->setGravity({0, -9.81f, 0});
        pw->setSolverIterations(10);
    }
    tp::GameObject* ground = world.createObject("Ground");
    ground->setLayer(kGroundLayer);
    ground->addComponent<tp::PlaneCollider>()->setFriction(0.8f);
    tp::GameObject* groundLook = world.createObject("Look", ground);
    groundLook->transform().setLocalScale(Vec3::one() * (2 * kGroundHalf / 10));
    groundLook->addComponent<tp::MeshRenderer>(tp::Primitive::Plane, Color::hex(0x9CB38A))->castShadows = false;
    tp::GameObject* tiles = world.createObject("Tiles", ground);
    tiles->transform().setLocalPosition(Vec3{0, 0.003f, 0});
    tiles->addComponent<tp::MeshRenderer>(std::shared_ptr<const tp::Mesh>(checkerTiles()), Color::hex(0x7E9A6C))
        ->castShadows = false;

    // Obstacles stand aside of the start, so the straight ahead stays flat.
    addBlock(world, "Ramp", Vec3{5, 0.2f, 4}, tp::Quat::euler(-10, 0, 0), Vec3{2, 0.1f, 3}, Color::hex(0xB08B5B));
    addBlock(world, "Step", Vec3{-5.5f, 0.06f, 4}, tp::Quat::identity(), Vec3{2, 0.12f, 2}, Color::hex(0x8C8C94));
    // Balls beside the start and a little back, in view of the camera behind
    // the chair but off the paths the chairs walk ahead.
    addBall(world, 0, Vec3{-1.8f, 0.2f, -0.8f}, 0.2f);
    addBall(world, 1, Vec3{1.6f, 0.15f, -1.2f}, 0.15f);
    addBall(world, 2, Vec3{2.2f, 0.25f, -0.2f}, 0.25f);

    tp::GameObject* sun = world.createObject("Sun");
    sun->transform().setRotation(tp::Quat::euler(50, -30, 0));
    sun->addComponent<tp::Light>();

    tp::GameObject* cam = world.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition(Vec3{0, 2.5f, -3});
    cam->addComponent<tp::Camera>();
    setSandboxOrbits(*cam->addComponent<tp::OrbitCameraRig>());

    addHelp(world);
    respawn(world, chairType);
    tp::Log::info("Sandbox: q w e r swing the legs forwards, a s d f backwards, g h the abilities; "
                  "console `chair N` picks chair type N");
}

tp::GameObject* Sandbox::respawn(tp::World& world, int type) {
    if (type < 0 || type >= kChairTypeCount) return nullptr;
    chairType = type;
    if (tp::GameObject* old = world.findRoot(kChairName)) world.destroyImmediate(old);
    tp::GameObject* chair = spawnChair(world, type, Vec3::zero());
    chair->setName(kChairName);
    followSeat(world, chair);
    return chair;
}

bool Sandbox::parseOptions(const std::vector<std::string>& extra, std::string& error) {
    for (size_t i = 0; i < extra.size(); ++i) {
        if (extra[i] != "--chair") continue;
        int type = 0;
        if (i + 1 >= extra.size() || !parseType(extra[i + 1], type)) {
            error = "--chair needs a chair type from 0 to " + std::to_string(kChairTypeCount - 1);
            return false;
        }
        chairType = type;
    }
    return true;
}

void Sandbox::install(tp::World& world, tp::Console& console) {
    world.registerScene(kSceneName, [](tp::World& w) { build(w); });
    console.registerCommand("chair", "chair N", "respawns the sandbox chair as chair type N (0-7)",
                            [&console](const tp::Console::Args& a) {
                                int type = 0;
                                if (a.size() != 1 || !parseType(a[0], type))
                                    return std::string("chair type must be 0 to 7");
                                tp::World& w = console.world();
                                if (w.currentScene() != kSceneName) return std::string("not in the Sandbox scene");
                                respawn(w, type);
                                console.reply(chairRig(type).look);
                                return std::string();
                            });
}

}  // namespace tetrapod
