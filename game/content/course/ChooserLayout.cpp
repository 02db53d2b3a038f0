#include "game/content/course/ChooserLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_shapes.h"
#include "engine/ui/ui.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/content/chairs/ChairRigs.h"
#include "game/content/course/OverlayWidgets.h"
#include "game/course/ChangeChairControl.h"
#include "game/course/StandFraming.h"

namespace tetrapod {

namespace {
using tp::UiColor;
using tp::Vec3;

// What a display chair may fill on the stand (stand units): a chair turning
// on the plinth keeps within its rim, and the tallest is as tall as the view allows.
constexpr float kPlinthRadius = 0.7f;
constexpr float kDisplayReach = 0.62f;  // half the diagonal a chair may have
constexpr float kDisplayHeight = 1.05f;
constexpr float kLargestEnlargement = 1.8f;  // the child stool is shown larger, not life-size

const char* const kLookNames[] = {"FrameLook", "CoverLook", "LegLook", "TrimLook"};

bool isLook(const tp::GameObject& obj) {
    for (const char* n : kLookNames)
        if (obj.name() == n) return true;
    return false;
}

void collectLooks(tp::GameObject& obj, std::vector<tp::GameObject*>& out) {
    for (size_t i = 0; i < obj.childCount(); ++i) {
        tp::GameObject* c = obj.child(i);
        if (isLook(*c)) out.push_back(c);
        else collectLooks(*c, out);
    }
}

// Bounds of every mesh below `root`, in `root`'s own frame.
void boundsIn(const tp::GameObject& root, Vec3& lo, Vec3& hi) {
    lo = Vec3{1e9f, 1e9f, 1e9f};
    hi = Vec3{-1e9f, -1e9f, -1e9f};
    for (tp::MeshRenderer* r : root.getComponentsInChildren<tp::MeshRenderer>(true)) {
        if (!r->mesh()) continue;
        Vec3 mlo, mhi;
        r->mesh()->bounds(mlo, mhi);
        for (int c = 0; c < 8; ++c) {
            const Vec3 corner{c & 1 ? mhi.x : mlo.x, c & 2 ? mhi.y : mlo.y, c & 4 ? mhi.z : mlo.z};
            const Vec3 p = root.transform().inverseTransformPoint(r->transform().transformPoint(corner));
            lo = Vec3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = Vec3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    }
}

tp::Material material(const char* name, tp::Color color, float roughness,
                      tp::MaterialPattern pattern = tp::MaterialPattern::None, tp::Color patternColor = {},
                      float patternScale = 1) {
    tp::Material m;
    m.name = name;
    m.color = color;
    m.roughness = roughness;
    m.pattern = pattern;
    m.patternColor = patternColor;
    m.patternScale = patternScale;
    return m;
}

void addMesh(tp::GameObject& parent, const char* name, tp::Mesh mesh, const tp::Material& m, Vec3 at = {}) {
    tp::GameObject* obj = parent.world().createObject(name, &parent);
    obj->transform().setLocalPosition(at);
    mesh.name = std::string("Chooser") + name;
    obj->addComponent<tp::MeshRenderer>(std::make_shared<const tp::Mesh>(std::move(mesh)), m);
}

// A sphere seen from inside: every view ray from its centre meets it at the
// same distance, whatever the camera looks at.
tp::Mesh insideSphere() {
    std::vector<tp::LathePoint> profile;
    constexpr int kRows = 24;
    for (int i = 0; i <= kRows; ++i) {
        const float a = 3.14159265f * float(i) / float(kRows);
        profile.push_back({std::max(0.0f, std::sin(a)), -std::cos(a)});
    }
    tp::Mesh m = tp::lathe(profile, 32);
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) std::swap(m.indices[i + 1], m.indices[i + 2]);
    for (Vec3& n : m.normals) n = n * -1.0f;
    return m;
}

// A dimming veil all round the camera just beyond the stand, which sets the
// stand apart from the paused level showing faintly through it.
void buildVeil(tp::GameObject& root, StandFraming& framing) {
    tp::GameObject* veil = root.world().createObject("Veil", &root);
    tp::Mesh sphere = insideSphere();
    sphere.name = "ChooserVeil";
    tp::Material m = material("ChooserVeil", tp::Color(0.035f, 0.045f, 0.075f, 0.94f), 1);
    m.unlit = true;
    auto* look = veil->addComponent<tp::MeshRenderer>(std::make_shared<const tp::Mesh>(std::move(sphere)), m);
    look->castShadows = false;
    look->receiveShadows = false;
    framing.veil = veil;
}

// A dark lacquered plinth with a felt top and a softly glowing rim.
void buildPlinth(tp::GameObject& mount, tp::GameObject& turning) {
    addMesh(mount, "PlinthBase",
            tp::lathe({{0.80f, -0.16f}, {0.82f, -0.13f}, {0.82f, -0.06f}, {0.76f, -0.035f}, {0.74f, -0.03f}}, 48),
            material("ChooserLacquer", tp::Color::hex(0x1d2330), 0.25f));
    addMesh(mount, "Rim", tp::torus(0.80f, 0.012f, 360, 64, 8),
            [] {
                tp::Material m = material("ChooserRim", tp::Color::hex(0xf2c46d), 0.3f);
                m.unlit = true;
                return m;
            }(),
            Vec3{0, -0.09f, 0});
    // The top turns with the chair; it stands a little proud of the base.
    addMesh(turning, "Top", tp::taperedCylinder(kPlinthRadius, kPlinthRadius, 0.025f, 48),
            material("ChooserFelt", tp::Color::hex(0x7d3434), 0.95f), Vec3{0, -0.0125f, 0});
    addMesh(turning, "Inlay", tp::torus(0.55f, 0.008f, 360, 48, 6),
            material("ChooserInlay", tp::Color::hex(0xd9b45a), 0.2f));
}

void buildStand(tp::GameObject& root, ChangeChairControl& chooser) {
    tp::World& world = root.world();
    tp::GameObject* mount = world.createObject("Mount", &root);
    auto* framing = mount->addComponent<StandFraming>();
    framing->size = 2 * 0.84f;
    framing->height = kDisplayHeight + 0.16f;
    buildVeil(root, *framing);
    tp::GameObject* turning = world.createObject("TurningStand", mount);
    buildPlinth(*mount, *turning);
    chooser.StandRoot = &root;  // the chooser takes the whole stand with it
    chooser.TurningStand = turning;
    for (const ChooserEntry& e : kChooserChairs) {
        tp::GameObject* display = buildDisplayChair(world, e.chairId, *turning);
        display->hide();
        chooser.ChairDisplay.push_back(display);
        chooser.ChairName.push_back(e.nameKey);
    }
}

void buildOverlay(tp::GameObject& root, ChangeChairControl& chooser) {
    const UiColor plate(0.04f, 0.05f, 0.08f, 0.78f);
    const UiColor gold(0.95f, 0.77f, 0.43f);
    // Below the level's head-up display, which a narrow phone screen puts above it.
    overlayLabel(root, "Title", "changechair", 40, gold, {0.5f, 0}, {0, 135}, {640, 60});

    overlayPanel(root, "NamePlate", {0.5f, 1}, {0, -180}, {400, 78}, plate);
    chooser.ChairNameText = &overlayLabel(root, "ChairName", "", 40, UiColor(1, 1, 1), {0.5f, 1}, {0, -180},
                                          {390, 70});
    chooser.ChairCount = &overlayLabel(root, "ChairCount", "", 22, UiColor(0.75f, 0.78f, 0.85f), {0.5f, 1},
                                       {0, -148}, {200, 28});

    const UiColor arrow(0.16f, 0.19f, 0.26f, 0.92f);
    ChangeChairControl* c = &chooser;
    overlayButton(root, "Previous", "\u25C0", true, 34, {0.5f, 1}, {-252, -180}, {84, 78}, arrow)
        .onClick.addListener([c] { c->PreviousChair(); });
    overlayButton(root, "Next", "\u25B6", true, 34, {0.5f, 1}, {252, -180}, {84, 78}, arrow)
        .onClick.addListener([c] { c->NextChair(); });
    overlayButton(root, "Confirm", "comfirm", false, 30, {0.5f, 1}, {-128, -72}, {232, 66},
                  UiColor(0.78f, 0.55f, 0.2f, 0.95f))
        .onClick.addListener([c] { c->SelectChair(); });
    overlayButton(root, "Cancel", "cancel", false, 30, {0.5f, 1}, {128, -72}, {232, 66}, arrow)
        .onClick.addListener([c] { c->Cancel(); });
}
}  // namespace

tp::GameObject* buildDisplayChair(tp::World& world, int chairId, tp::GameObject& parent) {
    tp::GameObject* display = world.createObject("Display" + std::to_string(chairId), &parent);
    // The chair is built inactive, so none of its bodies, joints or
    // controllers ever wake; only its look pieces are kept.
    tp::GameObject* scratch = world.createObject("Build", display);
    scratch->hide();
    tp::GameObject* chair = world.createObject("Chair", scratch);
    buildChair(*chair, chairRig(chairId));
    std::vector<tp::GameObject*> looks;
    collectLooks(*chair, looks);
    for (tp::GameObject* look : looks) look->setParent(display, true);
    world.destroyImmediate(scratch);

    Vec3 lo, hi;
    boundsIn(*display, lo, hi);
    const float reach = 0.5f * std::hypot(hi.x - lo.x, hi.z - lo.z);
    const float tall = hi.y - lo.y;
    float scale = kLargestEnlargement;
    if (reach > 0) scale = std::min(scale, kDisplayReach / reach);
    if (tall > 0) scale = std::min(scale, kDisplayHeight / tall);
    // Centred on the stand's axis, feet on its top.
    const Vec3 centre{(lo.x + hi.x) * 0.5f, lo.y, (lo.z + hi.z) * 0.5f};
    for (size_t i = 0; i < display->childCount(); ++i) {
        tp::Transform& t = display->child(i)->transform();
        t.setLocalPosition((t.localPosition() - centre) * scale);
        t.setLocalScale(t.localScale() * scale);
    }
    return display;
}

tp::GameObject* buildChairChooser(tp::World& world, tp::GameObject* parent) {
    ChangeChairControl* chooser = nullptr;
    tp::GameObject* overlay = world.instantiate(
        [&chooser](tp::GameObject& root) {
            tp::rectOf(root).stretch();
            chooser = root.addComponent<ChangeChairControl>();
            buildOverlay(root, *chooser);
            // The pieces' labels lie on a canvas of their own, over the 3-D view.
            if (tp::GameObject* labels = root.world().findRoot("ChallengeLabels"))
                chooser->hiddenWhileOpen.push_back(labels);
        },
        "ChangeChairMenu", parent);
    // Built on its own: it hangs under the camera, outside the overlay's tree.
    // The chooser shows its first chair before its first frame, after this.
    world.instantiate([chooser](tp::GameObject& mount) { buildStand(mount, *chooser); }, "ChairStand",
                      world.findWithTag("MainCamera"));
    return overlay;
}

}  // namespace tetrapod
