/*
 * Builds the "Showcase" scene entirely from code: sky and light, shapes in various materials, an
 * orbiting camera and a screen interface. buildScene makes the world objects and then calls
 * buildInterface, which wires the menu, its sound, the status line and the buttons together. Small
 * components keep it moving afterwards by turning the centre group, looping the bar and switching
 * the pad. The first button is only recorded while building; ShowcaseMenu selects it when it
 * starts, after its listener is in place.
 */
#include "samples/showcase_scene.h"

#include <cmath>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/camera/orbit_camera_rig.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/ui/ui.h"

namespace tp {

namespace {

class ShowcaseSpin : public Component {
public:
    // At 20 degrees per second a full turn takes 18 seconds.
    float degreesPerSecond = 20;
    void update() override {
        // Applied to the group object, this carries the children round with it, so they need no
        // component of their own.
        transform().setLocalRotation(Quat::axisAngle(Vec3::up(), degreesPerSecond * Time::deltaTime()) *
                                     transform().localRotation());
    }
    static void reflect(TypeBuilder<ShowcaseSpin>& t) { t.field("degreesPerSecond", &ShowcaseSpin::degreesPerSecond); }
};

// A short soft blip for selection changes, made here so the scene needs no files.
ClipPtr selectionBlip() {
    // A static local, so the samples are computed on the first call and later calls share the same
    // clip.
    static ClipPtr clip = [] {
        const int rate = 48000;
        // 48000 * 6 / 100 is 2880 samples, or 0.06 s. Multiplying before dividing matters, as 6 /
        // 100 alone is 0 in integers.
        std::vector<float> s(size_t(rate) * 6 / 100);
        for (size_t i = 0; i < s.size(); ++i) {
            float t = float(i) / float(rate);
            // A 660 Hz sine that starts at 0.3 of full scale and fades fast. At the end, t = 0.06,
            // the factor is exp(-3.6), about 0.03, so the cut-off is barely audible.
            s[i] = 0.3f * std::sin(2 * kPi * 660 * t) * std::exp(-t * 60);
        }
        return AudioClip::fromSamples("low", std::move(s), 1, rate);
    }();
    return clip;
}

// Plays its sound whenever the selection moves, and shows what was pressed.
class ShowcaseMenu : public Component {
public:
    // Filled in by buildInterface. While it is empty, or once the label is gone, pressed does
    // nothing.
    Ref<Text> status;
    // Counts each notification, including those where the selection is cleared.
    int selectionChanges = 0;
    void start() override {
        EventSystem* es = EventSystem::current();
        if (!es) return;
        // The selection system outlives the scene: the listener holds a handle,
        // which reads empty once this menu is gone.
        Ref<ShowcaseMenu> self(this);
        es->onSelectionChanged.addListener([self](GameObject*, GameObject* now) {
            ShowcaseMenu* m = self.get();
            if (!m) return;
            ++m->selectionChanges;
            // A null `now` means nothing is selected any more: that is counted but makes no sound.
            if (now)
                if (auto* src = m->gameObject().getComponent<AudioSource>()) src->play();
        });
        // Comes after the listener is added, so the opening selection goes through it like a later
        // one.
        if (GameObject* first = es->firstSelectedGameObject.get()) es->setSelectedGameObject(first);
    }
    void pressed(const std::string& what) {
        if (Text* t = status.get()) t->setText("Pressed " + what);
    }
    static void reflect(TypeBuilder<ShowcaseMenu>& t) { t.field("selectionChanges", &ShowcaseMenu::selectionChanges); }
};

// Fills and empties a bar over four seconds.
class ShowcaseBar : public Component {
public:
    // Seconds for one fill. It is a divisor, so it must not be zero.
    float period = 4;
    // Works from the absolute time and keeps no state of its own. At 5 s with a period of 4, 5 / 4
    // is 1.25 and the remainder 0.25 is the fill. The bar climbs to full and then drops straight
    // back to empty. The division is done in double, so long running times keep their precision.
    void update() override {
        if (auto* img = gameObject().getComponent<Image>())
            img->setFillAmount(float(std::fmod(Time::time() / double(period), 1.0)));
    }
    static void reflect(TypeBuilder<ShowcaseBar>& t) { t.field("period", &ShowcaseBar::period); }
};

// Switches a renderer between the looks of its material set, as save points do
// when activated.
class ShowcasePad : public Component {
public:
    float interval = 2;
    // Hands over a callable along with the name, and the first switch comes one interval after the
    // start.
    void start() override { invokeRepeating("toggle", interval, interval, [this] { toggle(); }); }
    // Steps through the set and wraps: with the pad's two looks the index runs 0, 1, 0. The size
    // is the divisor, so the set must hold at least one material.
    void toggle() {
        if (auto* r = gameObject().getComponent<MeshRenderer>())
            r->setMaterialIndex((r->materialIndex() + 1) % int(r->materials().size()));
    }
    static void reflect(TypeBuilder<ShowcasePad>& t) { t.method("toggle", &ShowcasePad::toggle); }
};

// Creates a text object and leaves its placement to the caller, since the labels here are anchored
// in different ways.
GameObject* label(World& w, GameObject* parent, const char* name, const std::string& text, float size, UiColor c) {
    GameObject* o = w.createObject(name, parent);
    auto* t = o->addComponent<Text>();
    t->setText(text);
    t->fontSize = size;
    t->color = c;
    // Lets the pointer through to what lies behind, so a button's caption does not catch the click
    // meant for the button.
    t->raycastTarget = false;
    return o;
}

void buildInterface(World& w) {
    GameObject* canvasObj = w.createObject("Canvas");
    auto* canvas = canvasObj->addComponent<Canvas>();
    // The offsets and sizes below are laid out for a canvas of 1280 by 720.
    canvas->referenceResolution = {1280, 720};
    rectOf(*canvasObj);

    GameObject* en = label(w, canvasObj, "HudEnglish", "Tetrapod showcase", 40, UiColor(1, 1, 1));
    // The arguments are the anchor as a fraction of the parent, the offset from it and the size.
    // The first title starts at 16 and is 52 high, so it ends at 68, just above the second one at
    // 70.
    rectOf(*en).place({0, 0}, {24, 16}, {520, 52});
    rectOf(*en).pivot = {0, 0};
    GameObject* zh = label(w, canvasObj, "HudChinese", "四脚椅展示场景", 40, UiColor(1, 0.95f, 0.6f));
    rectOf(*zh).place({0, 0}, {24, 70}, {520, 52});
    rectOf(*zh).pivot = {0, 0};

    GameObject* menu = w.createObject("Menu", canvasObj);
    // Anchor and pivot are both the top right corner, so the offset of -24 is the gap between the
    // panel and the screen edge.
    rectOf(*menu).place({1, 0}, {-24, 24}, {260, 300});
    rectOf(*menu).pivot = {1, 0};
    auto* menuCtl = menu->addComponent<ShowcaseMenu>();
    // Has to sit on the same object as ShowcaseMenu, whose listener looks for the source there.
    auto* blip = menu->addComponent<AudioSource>();
    blip->clip = selectionBlip();
    blip->volume = 0.6f;

    GameObject* status = label(w, canvasObj, "Status", "Arrow keys or the d-pad move the selection", 22,
                               UiColor(0.16f, 0.19f, 0.26f));  // dark: it sits over the pale floor
    // The lower left column is measured up from the bottom edge: the status line spans 172 to 142,
    // the name field 132 to 82 and the bar 40 to 16, so they do not overlap.
    rectOf(*status).place({0, 1}, {24, -172}, {700, 30});
    rectOf(*status).pivot = {0, 0};
    menuCtl->status = status->getComponent<Text>();

    const char* names[] = {"Play", "Settings", "Language", "Quit"};
    GameObject* first = nullptr;
    for (int i = 0; i < 4; ++i) {
        GameObject* b = w.createObject(std::string("Button") + names[i], menu);
        // Steps of 70 with buttons 56 high leave gaps of 14. The fourth sits at 240, inside the
        // panel's 300.
        rectOf(*b).place({0.5f, 0}, {0, 30.0f + 70.0f * float(i)}, {240, 56});
        b->addComponent<Image>();
        auto* button = b->addComponent<Button>();
        button->colors.normalColor = UiColor(0.16f, 0.2f, 0.28f, 0.9f);
        button->colors.highlightedColor = UiColor(0.25f, 0.4f, 0.7f, 1);
        button->colors.selectedColor = UiColor(0.3f, 0.58f, 0.95f, 1);
        // Copied into a string for each button, because the click handler runs long after the
        // loop. The menu pointer can be captured plainly: the buttons are children of the menu's
        // object.
        std::string what = names[i];
        button->onClick.addListener([menuCtl, what] { menuCtl->pressed(what); });
        GameObject* t = label(w, b, "Label", names[i], 28, UiColor(1, 1, 1));
        // Zero margins make the caption cover the whole button, so centring the text centres it on
        // the button.
        rectOf(*t).stretch(0, 0, 0, 0);
        t->getComponent<Text>()->hAlign = HAlign::Center;
        t->getComponent<Text>()->vAlign = VAlign::Middle;
        if (!first) first = b;
    }
    // Recorded for ShowcaseMenu::start. Without an event system the buttons are still built, but
    // nothing is selected at the start.
    if (EventSystem* es = EventSystem::current()) es->firstSelectedGameObject = first;

    // A name box.
    GameObject* field = w.createObject("NameField", canvasObj);
    rectOf(*field).place({0, 1}, {24, -132}, {420, 50});
    rectOf(*field).pivot = {0, 0};
    field->addComponent<Image>()->color = UiColor(1, 1, 1, 0.92f);
    auto* input = field->addComponent<InputField>();
    input->characterLimit = 16;
    // Reached by pointer or select, so keys and the d-pad stay within the menu.
    input->navigation.mode = NavigationMode::None;
    GameObject* fieldText = label(w, field, "Text", "", 28, UiColor(0.1f, 0.1f, 0.1f));
    rectOf(*fieldText).stretch(12, 6, 12, 6);
    fieldText->getComponent<Text>()->vAlign = VAlign::Middle;
    // Given the same margins, size and alignment as the text above, so the hint and the typed name
    // appear in the same spot.
    GameObject* ph = label(w, field, "Placeholder", "Type a name / 输入名字", 28, UiColor(0.5f, 0.5f, 0.5f));
    rectOf(*ph).stretch(12, 6, 12, 6);
    ph->getComponent<Text>()->vAlign = VAlign::Middle;
    input->textComponent = fieldText->getComponent<Text>();
    input->placeholder = ph->getComponent<Text>();

    // A filling bar: a dark track with a filled image over it.
    GameObject* track = w.createObject("BarTrack", canvasObj);
    rectOf(*track).place({0, 1}, {24, -16}, {420, 24});
    rectOf(*track).pivot = {0, 1};
    track->addComponent<Image>()->color = UiColor(0, 0, 0, 0.5f);
    GameObject* fill = w.createObject("BarFill", track);
    // A margin of 3 on all sides leaves the dark track visible as a frame round the fill.
    rectOf(*fill).stretch(3, 3, 3, 3);
    auto* fillImg = fill->addComponent<Image>();
    fillImg->color = UiColor(0.4f, 0.9f, 0.45f, 1);
    // ShowcaseBar drives the fill amount, which with this type and a horizontal method shows as
    // the width of the bar.
    fillImg->type = ImageType::Filled;
    fillImg->fillMethod = FillMethod::Horizontal;
    fill->addComponent<ShowcaseBar>();
}

// Puts the scale on the object itself, so anything parented to a shape would be stretched with it.
// That is why the group below is a plain unscaled object.
GameObject* shape(World& w, GameObject* parent, const char* name, Primitive p, Vec3 pos, Vec3 scale, Color c) {
    GameObject* o = w.createObject(name, parent);
    o->transform().setLocalPosition(pos);
    o->transform().setLocalScale(scale);
    o->addComponent<MeshRenderer>(p, c);
    return o;
}

void buildScene(World& w) {
    RenderSettings& rs = RenderSettings::current();
    // A clear midday: deep blue overhead, pale at the horizon.
    rs.skyColor = Color::hex(0x3f7fd0);
    rs.horizonColor = Color::hex(0xc4dcf0);
    // None of the camera's orbit figures exceeds 10, so fog that begins at 30 leaves the shapes
    // clear.
    rs.fogStart = 30;
    rs.fogEnd = 120;

    GameObject* sun = w.createObject("Sun");
    sun->transform().setRotation(Quat::euler(50, -30, 0));
    sun->addComponent<Light>();

    GameObject* world = w.createObject("Geometry");
    // The colour is left at its default because the material set next brings its own; other shapes
    // below do the same.
    GameObject* floor = shape(w, world, "Floor", Primitive::Plane, {0, 0, 0}, {2, 1, 2}, {});
    floor->getComponent<MeshRenderer>()->setMaterial(
        Material{.name = "tiles", .color = Color::hex(0xb9b2a4), .roughness = 0.8f,
                 .pattern = MaterialPattern::Checker, .patternColor = Color::hex(0xa39a8a), .patternScale = 0.5f});
    // Nothing lies beneath the floor that could receive its shadow.
    floor->getComponent<MeshRenderer>()->castShadows = false;

    // The four shapes parented to this object circle the middle together; the pad and the posts
    // hang under "Geometry" and stay still.
    GameObject* centre = w.createObject("Centre", world);
    centre->addComponent<ShowcaseSpin>();
    // Half the height of 1.5 is 0.75, which stands the box on the floor. The ball does the same
    // with 0.8 for 1.6.
    shape(w, centre, "Box", Primitive::Box, {-2.2f, 0.75f, 0}, {1.5f, 1.5f, 1.5f}, Color::hex(0xd9553b));
    // The materials: a glossy ball, a fabric capsule, a wooden drum.
    GameObject* ball = shape(w, centre, "Sphere", Primitive::Sphere, {2.2f, 0.8f, 0.4f}, {1.6f, 1.6f, 1.6f}, {});
    ball->getComponent<MeshRenderer>()->setMaterial(Material{.name = "glossy", .color = Color::hex(0x3b7dd9),
                                                             .roughness = 0.15f});
    // For the capsule, the drum and the pad the centre height equals the y scale, not half of it
    // as for the box and the ball.
    GameObject* capsule = shape(w, centre, "Capsule", Primitive::Capsule, {0, 1.0f, 2.4f}, {0.8f, 1.0f, 0.8f}, {});
    capsule->getComponent<MeshRenderer>()->setMaterial(
        Material{.name = "fabric", .color = Color::hex(0x4fb05a), .roughness = 0.95f,
                 .pattern = MaterialPattern::Fabric, .patternColor = Color::hex(0x2f7a3a), .patternScale = 24});
    GameObject* drum = shape(w, centre, "Cylinder", Primitive::Cylinder, {0, 0.6f, -2.4f}, {1.2f, 0.6f, 1.2f}, {});
    drum->getComponent<MeshRenderer>()->setMaterial(
        Material{.name = "wood", .color = Color::hex(0xe0b53a), .roughness = 0.5f,
                 .pattern = MaterialPattern::WoodGrain, .patternColor = Color::hex(0xa8782a), .patternScale = 5});
    // A save-point style pad that switches between two looks.
    GameObject* pad = shape(w, world, "Pad", Primitive::Cylinder, {4.5f, 0.05f, -3.5f}, {1.6f, 0.05f, 1.6f}, {});
    // The order sets the cycle: ShowcasePad adds one to the index, so "idle" at 0 is followed by
    // "active" at 1.
    pad->getComponent<MeshRenderer>()->setMaterials(
        {Material{"idle", Color::hex(0x777777), false}, Material{"active", Color::hex(0x66ff88), true}});
    pad->addComponent<ShowcasePad>();
    // A row of small boxes: many objects, one batch.
    for (int i = 0; i < 8; ++i) {
        // Runs from -5.25 for i = 0 to 5.25 for i = 7, which centres the row on x = 0.
        float x = -5.25f + 1.5f * float(i);
        GameObject* post = shape(w, world, "Post", Primitive::Box, {x, 0.4f, 5.5f}, {0.5f, 0.8f, 0.5f}, {});
        // The material values are the same for all eight posts; giving one post its own would work
        // against drawing them as one batch.
        post->getComponent<MeshRenderer>()->setMaterial(
            Material{.name = "striped", .color = Color::hex(0x8a6ad0), .pattern = MaterialPattern::Stripes,
                     .patternColor = Color::hex(0xe8e0f8), .patternScale = 8});
    }

    // A still target for the camera. Following this empty object keeps the view independent of the
    // turning group.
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
    // Position and aim use the same object, so the camera circles the point it looks at.
    rig->follow = focus;
    rig->lookAt = focus;

    buildInterface(w);
}

}  // namespace

// Hands over the builder function itself; the scene's objects are made when the world runs it.
void registerShowcaseScene(World& world) { world.registerScene("Showcase", buildScene); }

}  // namespace tp
