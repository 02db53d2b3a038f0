/*
 * Builds a small demonstration scene in code and registers it by name. The builder creates the
 * sun, a floor with shapes on it, a focus point and a camera whose rig follows that point. Some
 * shapes hang under one spinning parent, so a single component moves them together, while the rest
 * stay fixed under the geometry root.
 */
#include "engine/render/showcase_scene.h"

#include "engine/camera/orbit_camera_rig.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"

namespace tp {

namespace {

class ShowcaseSpin : public Component {
public:
    float degreesPerSecond = 20;
    void update() override {
        // Scaling by the frame time makes the speed independent of the frame rate: 20 degrees per
        // second is a full turn in 18 seconds. The new turn is multiplied on the left, so it goes
        // about the parent's up axis.
        transform().setLocalRotation(Quat::axisAngle(Vec3::up(), degreesPerSecond * Time::deltaTime()) *
                                     transform().localRotation());
    }
    static void reflect(TypeBuilder<ShowcaseSpin>& t) { t.field("degreesPerSecond", &ShowcaseSpin::degreesPerSecond); }
};

// Position and scale are local, so a shape's place depends on the parent passed in.
GameObject* shape(World& w, GameObject* parent, const char* name, Primitive p, Vec3 pos, Vec3 scale, Color c) {
    GameObject* o = w.createObject(name, parent);
    o->transform().setLocalPosition(pos);
    o->transform().setLocalScale(scale);
    o->addComponent<MeshRenderer>(p, c);
    return o;
}

void buildScene(World& w) {
    RenderSettings& rs = RenderSettings::current();
    rs.skyColor = Color::hex(0x8fb8de);

    GameObject* sun = w.createObject("Sun");
    sun->transform().setRotation(Quat::euler(50, -30, 0));
    sun->addComponent<Light>();

    GameObject* world = w.createObject("Geometry");
    GameObject* floor = shape(w, world, "Floor", Primitive::Plane, {0, 0, 0}, {2, 1, 2}, Color::hex(0xb9b2a4));
    // Nothing lies below the floor to receive its shadow.
    floor->getComponent<MeshRenderer>()->castShadows = false;

    GameObject* centre = w.createObject("Centre", world);
    // The parent has no mesh; its turning carries the four shapes round the middle.
    centre->addComponent<ShowcaseSpin>();
    shape(w, centre, "Box", Primitive::Box, {-2.2f, 0.75f, 0}, {1.5f, 1.5f, 1.5f}, Color::hex(0xd9553b));
    shape(w, centre, "Sphere", Primitive::Sphere, {2.2f, 0.8f, 0.4f}, {1.6f, 1.6f, 1.6f}, Color::hex(0x3b7dd9));
    shape(w, centre, "Capsule", Primitive::Capsule, {0, 1.0f, 2.4f}, {0.8f, 1.0f, 0.8f}, Color::hex(0x4fb05a));
    shape(w, centre, "Cylinder", Primitive::Cylinder, {0, 0.6f, -2.4f}, {1.2f, 0.6f, 1.2f}, Color::hex(0xe0b53a));
    // A save-point style pad that switches between two looks.
    GameObject* pad = shape(w, world, "Pad", Primitive::Cylinder, {4.5f, 0.05f, -3.5f}, {1.6f, 0.05f, 1.6f}, {});
    pad->getComponent<MeshRenderer>()->setMaterials(
        {Material{"idle", Color::hex(0x777777), false}, Material{"active", Color::hex(0x66ff88), true}});
    // A row of small boxes: many objects, one batch.
    for (int i = 0; i < 8; ++i) {
        // Runs from -5.25 to 5.25, centred on x = 0.
        float x = -5.25f + 1.5f * float(i);
        shape(w, world, "Post", Primitive::Box, {x, 0.4f, 5.5f}, {0.5f, 0.8f, 0.5f}, Color::hex(0x8a6ad0));
    }

    // Kept outside Centre, so the camera's target does not turn with the shapes.
    GameObject* focus = w.createObject("Focus");
    focus->transform().setPosition({0, 0.8f, 0});

    GameObject* cam = w.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->addComponent<Camera>();
    auto* rig = cam->addComponent<OrbitCameraRig>();
    rig->orbits[0] = {9.0f, 6.0f};
    rig->orbits[1] = {5.0f, 10.0f};
    rig->orbits[2] = {1.5f, 8.0f};
    rig->yAxis.value = 0.55f;
    rig->xAxis.value = 20;
    rig->follow = focus;
    rig->lookAt = focus;
}

}  // namespace

// Passes on the function without calling it, so no objects are made here.
void registerShowcaseScene(World& world) { world.registerScene("Showcase", buildScene); }

}  // namespace tp
