#include "game/content/course/TouchControlsLayout.h"

#include "engine/ui/ui.h"
#include "game/chair/MobileUIContorller.h"
#include "game/content/course/OverlayWidgets.h"
#include "game/course/LevelControl.h"

namespace tetrapod {

namespace {
using tp::UiColor;
using tp::UiVec2;

constexpr UiVec2 kPadSize{150, 150};
const UiColor kPadColor(0.12f, 0.15f, 0.22f, 0.62f);
const UiColor kTagColor(0.78f, 0.82f, 0.9f);

struct PadButton {
    int number;      // key number: 0..3 forward, 4..7 backward (LB, LF, RF, RB)
    const char* name;
    const char* tag;
    UiVec2 anchor;
    UiVec2 position;
};

// Front legs above back legs, each side under its own thumb. A placed
// widget's pivot is its anchor: these are the outer bottom corners.
constexpr float kMargin = 24, kGap = 20;
constexpr UiVec2 kLeft{0, 1}, kRight{1, 1};
constexpr UiVec2 kBackLeft{kMargin, -kMargin}, kFrontLeft{kMargin, -(kMargin + kPadSize.y + kGap)};
constexpr UiVec2 kBackRight{-kMargin, -kMargin}, kFrontRight{-kMargin, -(kMargin + kPadSize.y + kGap)};

tp::GameObject& layer(tp::GameObject& parent, const char* name) {
    tp::GameObject* obj = parent.world().createObject(name, &parent);
    tp::rectOf(*obj).stretch();
    return *obj;
}

// A button that acts while it is held: pressed by a pointer (a finger or
// the mouse), released when that pointer lets go.
tp::Button& holdButton(tp::GameObject& parent, const char* name, const std::string& caption, bool literal,
                       float fontSize, UiVec2 anchor, UiVec2 position, UiVec2 size, UiColor color,
                       const tp::Ref<MobileUIContorller>& controls, int number) {
    tp::Button& b = overlayButton(parent, name, caption, literal, fontSize, anchor, position, size, color);
    b.onPointerDown.addListener([controls, number](int) {
        if (MobileUIContorller* m = controls.get()) m->pointerDown(number);
    });
    b.onPointerUp.addListener([controls, number](int) {
        if (MobileUIContorller* m = controls.get()) m->pointerUp(number);
    });
    return b;
}

void addPad(tp::GameObject& panel, const PadButton (&buttons)[4], const char* arrow,
            const tp::Ref<MobileUIContorller>& controls) {
    for (const PadButton& p : buttons) {
        tp::Button& b = holdButton(panel, p.name, arrow, true, 60, p.anchor, p.position, kPadSize, kPadColor,
                                   controls, p.number);
        overlayLabel(b.gameObject(), "Tag", "", 22, kTagColor, {0.5f, 1}, {0, -20}, {140, 28}).setText(p.tag);
    }
}
}  // namespace

MobileUIContorller& buildTouchControls(tp::World& world, tp::GameObject& canvas, LevelControl& lc) {
    auto* controls = world.createObject("MobileUIContorller")->addComponent<MobileUIContorller>();
    const tp::Ref<MobileUIContorller> ref = controls;
    controls->levelControl = &lc;

    tp::GameObject& gameUI = layer(canvas, "GameUI");
    controls->GameUI = &gameUI;

    tp::GameObject& forward = layer(gameUI, "Forward");
    addPad(forward,
           {{0, "LBF", "LB", kLeft, kBackLeft},
            {1, "LFF", "LF", kLeft, kFrontLeft},
            {2, "RFF", "RF", kRight, kFrontRight},
            {3, "RBF", "RB", kRight, kBackRight}},
           "\u25B2", ref);
    controls->Forward = &forward;
    tp::GameObject& backward = layer(gameUI, "Backward");
    addPad(backward,
           {{4, "LBB", "LB", kLeft, kBackLeft},
            {5, "LFB", "LF", kLeft, kFrontLeft},
            {6, "RFB", "RF", kRight, kFrontRight},
            {7, "RBB", "RB", kRight, kBackRight}},
           "\u25BC", ref);
    controls->backward = &backward;

    // The abilities between the pads (a portrait phone leaves about 300
    // units there), above the level's "to the next level" hint and below the
    // chair; bottom-centre anchored, so y is the bottom edge.
    const UiVec2 bottom{0.5f, 1};
    constexpr float kAbilityBottom = 116;  // the hint ends 104 units up
    holdButton(gameUI, "Ability1", "1", true, 40, bottom, {-70, -kAbilityBottom}, {120, 100}, kPadColor, ref, 8);
    holdButton(gameUI, "Ability2", "2", true, 40, bottom, {70, -kAbilityBottom}, {120, 100}, kPadColor, ref, 9);
    overlayPanel(gameUI, "AbilitiesBacking", bottom, {0, -(kAbilityBottom + 106)}, {250, 32},
                 UiColor(0.05f, 0.07f, 0.1f, 0.55f));
    overlayLabel(gameUI, "AbilitiesTitle", "abilities", 22, kTagColor, bottom, {0, -(kAbilityBottom + 106)},
                 {250, 32});

    // Above the pads: the switch on the left; on the right the save-point
    // and next-level buttons, which share a place (the chair on the goal
    // pad has no save point to activate).
    constexpr float kAbovePads = kMargin + 2 * (kPadSize.y + kGap);
    tp::Button& toggle = overlayButton(gameUI, "Switch", MobileUIContorller::kForwardCaption, true, 32, kLeft,
                                       {kMargin, -kAbovePads}, {kPadSize.x, 78}, UiColor(0.2f, 0.26f, 0.38f, 0.85f));
    toggle.onClick.addListener([ref] {
        if (MobileUIContorller* m = ref.get()) m->SwitchMode();
    });
    controls->switchButton = toggle.gameObject().find("Text")->getComponent<tp::Text>();
    const UiColor gold(0.78f, 0.55f, 0.2f, 0.9f);
    tp::Button& save = holdButton(gameUI, "Save", "\u2691", true, 44, kRight, {-kMargin, -kAbovePads},
                                  {kPadSize.x, 78}, gold, ref, MobileUIContorller::kSaveButton);
    save.gameObject().hide();
    controls->saveButton = &save.gameObject();
    tp::Button& next = holdButton(gameUI, "NextLevel", "tonextlevel", false, 28, kRight, {-kMargin, -kAbovePads},
                                  {290, 78}, gold, ref, MobileUIContorller::kSaveButton);
    next.gameObject().hide();
    controls->nextButton = &next.gameObject();

    // A phone has no Escape key: the in-level menu opens here.
    LevelControl* target = &lc;
    overlayButton(gameUI, "MenuButton", "\u2630", true, 40, {1, 0}, {-kMargin, 90}, {96, 76}, kPadColor)
        .onClick.addListener([target] { target->UITrigger(); });
    return *controls;
}

}  // namespace tetrapod
