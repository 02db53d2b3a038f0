/*
 * Sets up the 3-D backdrop shared by the menu scenes: sky, fog, sun, floor, a round stand,
 * optional display chairs and the camera. The objects belong to the world, and the returned
 * MenuStage carries pointers to the stand, the chairs and the camera for the caller to wire up.
 * Chairs are returned hidden, so the caller decides which one is seen.
 */
#include "game/content/menu/MenuStage.h"

#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "game/chair/MC_Control.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/menu/DisplayStand.h"

namespace tetrapod {

namespace {
// Height of the plinth's top; the rim and the chairs are placed relative to it, so they follow
// when it changes.
constexpr float kStandTop = 0.24f;
}

const tp::Vec3 MenuStage::kLandscapeEye{1.2f, 1.55f, -3.6f};
// Aiming left of the stand, at x -0.55, pushes the chair to the right of the picture and leaves
// the left to the panels.
const tp::Vec3 MenuStage::kLandscapeTarget{-0.55f, 0.55f, 0};
const tp::Vec3 MenuStage::kPortraitEye{0, 2.2f, -7.5f};
// Aiming below the stand lifts the chair in the picture, above the panels at the bottom.
const tp::Vec3 MenuStage::kPortraitTarget{0, -0.35f, 0};

MenuStage buildMenuStage(tp::World& world, bool withChairs) {
    MenuStage stage;
    tp::RenderSettings& look = tp::RenderSettings::of(world);
    look.skyColor = tp::Color::hex(0x2b3a63);
    look.horizonColor = tp::Color::hex(0xe8a877);
    look.ambientSky = tp::Color(0.46f, 0.5f, 0.64f);
    look.ambientGround = tp::Color(0.32f, 0.26f, 0.24f);
    // The portrait eye is about 7.8 from the stand, so the fog begins just beyond it and hardly
    // touches the chair.
    look.fogStart = 8;
    look.fogEnd = 40;
    look.shadowDistance = 12;

    tp::GameObject* sun = world.createObject("Sun");
    sun->transform().setRotation(tp::Quat::euler(38, 35, 0));
    auto* light = sun->addComponent<tp::Light>();
    light->color = tp::Color(1.0f, 0.86f, 0.7f);
    light->intensity = 1.15f;

    tp::GameObject* floor = world.createObject("Floor");
    floor->transform().setLocalScale({6, 1, 6});
    tp::Material ground;
    ground.name = "MenuFloor";
    ground.color = tp::Color::hex(0x3b3f4c);
    ground.pattern = tp::MaterialPattern::Checker;
    ground.patternColor = tp::Color::hex(0x444a59);
    ground.patternScale = 1;
    ground.roughness = 0.85f;
    floor->addComponent<tp::MeshRenderer>(tp::Primitive::Plane, ground);

    stage.stand = world.createObject("Stand");
    stage.stand->addComponent<DisplayStand>();
    tp::GameObject* plinth = world.createObject("Plinth", stage.stand);
    plinth->transform().setLocalPosition({0, kStandTop / 2, 0});
    plinth->transform().setLocalScale({2.2f, kStandTop / 2, 2.2f});
    tp::Material wood;
    wood.name = "MenuStand";
    wood.color = tp::Color::hex(0x8a5a3c);
    wood.pattern = tp::MaterialPattern::WoodGrain;
    wood.patternColor = tp::Color::hex(0x6e452c);
    wood.patternScale = 6;
    wood.roughness = 0.45f;
    plinth->addComponent<tp::MeshRenderer>(tp::Primitive::Cylinder, wood);
    tp::GameObject* rim = world.createObject("Rim", stage.stand);
    // Centred at 0.25 with a y scale of 0.012, the disc dips slightly into the plinth, so the two
    // faces do not coincide and flicker.
    rim->transform().setLocalPosition({0, kStandTop + 0.01f, 0});
    rim->transform().setLocalScale({1.9f, 0.012f, 1.9f});
    tp::Material top;
    top.name = "MenuStandTop";
    top.color = tp::Color::hex(0xd9c7a6);
    top.roughness = 0.7f;
    rim->addComponent<tp::MeshRenderer>(tp::Primitive::Cylinder, top);

    if (withChairs) {
        for (int type = 0; type < MenuStage::kDisplayChairs; ++type) {
            // Parented to the stand, so a chair moves with it. All types share one spot, which is
            // why only one should be shown at a time.
            tp::GameObject* chair = spawnChair(world, type, {0, kStandTop + 0.02f, 0}, 200, stage.stand);
            // On show only: no physics moves it and no key drives it.
            for (tp::RigidBody* body : chair->getComponentsInChildren<tp::RigidBody>(true)) body->setKinematic(true);
            if (MC_Control* c = chairController(*chair)) c->setEnabled(false);
            chair->hide();
            stage.chairs.push_back(chair);
        }
    }

    stage.camera = world.createObject("Main Camera");
    stage.camera->setTag("MainCamera");
    auto* cam = stage.camera->addComponent<tp::Camera>();
    cam->fieldOfView = 40;
    // Starts in the landscape view; the menu scenes give their MenuLayout this camera together
    // with both views.
    stage.camera->transform().setPosition(MenuStage::kLandscapeEye);
    stage.camera->transform().lookAt(MenuStage::kLandscapeTarget);
    return stage;
}

}  // namespace tetrapod
