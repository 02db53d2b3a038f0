/*
 * Builds the whole course in one pass and hands its parts to the level controller through public
 * fields. The build sets up physics, makes one hidden object tree per level, then adds the sun,
 * camera, chair factories, labels and interface. No chair is spawned here: the controller receives
 * functions that make chairs, banners and the chooser when called. A level's index in the rows, in
 * the controller's level list and in the chair start lookup is the same number, so the three must
 * stay in step. Options have to be parsed before the build, which copies the first chair out of a
 * static member.
 */
#include "game/content/course/CourseScene.h"
#include "game/content/course/OverlayWidgets.h"

#include <charconv>

#include "engine/camera/orbit_camera_rig.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/ui/ui.h"
#include "game/content/PhysicsLayers.h"
#include "game/content/course/ChooserLayout.h"
#include "game/content/course/CourseLook.h"
#include "game/content/course/TouchControlsLayout.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/content/chairs/ChairRigs.h"
#include "game/content/menu/MenuWidgets.h"
#include "game/content/menu/PersistentObjects.h"
#include "game/content/menu/SettingsPanelBuilder.h"
#include "game/content/levels/LevelBuilder.h"
#include "game/content/levels/LevelTable.h"
#include "game/content/sandbox/ChallengeLabel.h"
#include "game/course/AutoSplit.h"
#include "game/course/Camerasetting.h"
#include "game/course/ChairData.h"
#include "game/course/LevelControl.h"
#include "game/course/Levels.h"
#include "game/chair/MC_Control.h"
#include "game/menu/MenuSelection.h"
#include "game/menu/PlayerDataControl.h"
#include "game/menu/SettingPanel.h"
#include "game/menu/Translation.h"

namespace tetrapod {

namespace {
using tp::UiColor;
using tp::UiVec2;

// The text takes no pointer hits, so a label lying on a button, as in the menu, does not catch the
// press meant for the button. Wrapping stays at the text's own default, unlike overlayLabel, which
// turns it off.
tp::Text& addLabel(tp::GameObject& parent, const char* name, float size, UiColor color, tp::HAlign align,
                   UiVec2 anchor, UiVec2 position, UiVec2 box) {
    tp::GameObject* obj = parent.world().createObject(name, &parent);
    auto* text = obj->addComponent<tp::Text>();
    text->fontSize = size;
    text->color = color;
    text->hAlign = align;
    text->vAlign = tp::VAlign::Middle;
    text->raycastTarget = false;
    tp::rectOf(*obj).place(anchor, position, box);
    return *text;
}

// The in-level menu: a backing with one button per entry, entry 0 the
// checkpoint, entry 1 the restart (selected when entry 0 is greyed).
void addMenu(LevelControl& lc, tp::GameObject& canvas) {
    struct Entry {
        const char* name;
        const char* text;
        void (LevelControl::*call)();
    };
    // The array order is both the order on screen and the order in selectitems, so new entries
    // belong after the first two. The second column is a translation key, looked up once when the
    // menu is built.
    const Entry entries[] = {{"ToCheckPoint", "restartcp", &LevelControl::toCheckPoint},
                             {"Restart", "restartlevel", &LevelControl::restart},
                             {"ChangeChair", "changechair", &LevelControl::ChangeChairM},
                             {"Settings", "settings", &LevelControl::Settings},
                             {"Resume", "Resume", &LevelControl::UITrigger},
                             {"MainMenu", "toMM", &LevelControl::toMainMenu}};
    constexpr float kRow = 70;
    // Six rows of 70 plus 40 of padding make the backing 460 high. The first centre is then -230 +
    // 20 + 35 = -175 and the last -175 + 5 * 70 = 175, so the column stays centred when an entry
    // is added. Negative y is up, which puts entry 0 on top.
    const float height = kRow * float(std::size(entries)) + 40;
    tp::GameObject& menu = overlayPanel(canvas, "Menu", {0.5f, 0.5f}, {0, 0}, {520, height}, UiColor(0.05f, 0.07f, 0.1f, 0.8f));
    float y = -height / 2 + 20 + kRow / 2;
    for (const Entry& e : entries) {
        tp::GameObject* obj = canvas.world().createObject(e.name, &menu);
        obj->addComponent<tp::Image>();
        tp::rectOf(*obj).place({0.5f, 0.5f}, {0, y}, {460, kRow - 12});
        auto* button = obj->addComponent<tp::Button>();
        button->colors = menuui::buttonColors();  // the front end's look: the selected entry shows warm
        tp::Text& label = addLabel(*obj, "Text", 30, UiColor(1, 1, 1), tp::HAlign::Center, {0.5f, 0.5f}, {0, 0},
                                   {440, kRow - 12});
        label.setText(Translation::getstring(e.text));
        LevelControl* target = &lc;
        // The member pointer and the controller pointer are copied into the listener because the
        // entries array is gone once this function returns. The controller is held by plain
        // pointer, so it must outlive the buttons.
        auto call = e.call;
        button->onClick.addListener([target, call] { (target->*call)(); });
        lc.selectitems.push_back(button);
        y += kRow;
    }
    lc.Menu = &menu;
}

// The finish banner: a backing (child 0) and the time (child 1).
tp::GameObject* finishBanner(tp::World& world, tp::GameObject* parent) {
    tp::GameObject* banner = world.createObject("Finish", parent);
    tp::rectOf(*banner).place({0.5f, 0.3f}, {0, 0}, {600, 120});
    overlayPanel(*banner, "Backing", {0.5f, 0.5f}, {0, 0}, {600, 120}, UiColor(0.1f, 0.08f, 0.02f, 0.7f));
    // Added after the backing so that it is child 1 and draws over it. It starts without a text of
    // its own.
    addLabel(*banner, "Time", 64, UiColor(1, 0.88f, 0.35f), tp::HAlign::Center, {0.5f, 0.5f}, {0, 0}, {580, 110});
    return banner;
}

// Makes a new notice on each call. Its text is looked up at that moment, so it is in the language
// in use when the notice is made.
tp::GameObject* noSavePointNotice(tp::World& world, tp::GameObject* parent) {
    tp::GameObject* notice = world.createObject("NoMoreSavePoint", parent);
    tp::rectOf(*notice).place({0.5f, 0.7f}, {0, 0}, {600, 60});
    addLabel(*notice, "Text", 30, UiColor(1, 0.5f, 0.4f), tp::HAlign::Center, {0.5f, 0.5f}, {0, 0}, {600, 60})
        .setText(Translation::getstring("nomoresp"));
    return notice;
}

// The settings panel of the in-level menu, with the key buttons: they rebind
// on the chair being driven.
void addSettings(LevelControl& lc, tp::GameObject& canvas) {
    SettingsPanelOptions options;
    options.name = "SettingMenu";
    options.withKeys = true;
    LevelControl* target = &lc;
    options.onBack = [target] { target->BacktoMenu(); };
    SettingPanel& sp = buildSettingsPanel(canvas, options);
    // Looks up the controller and its chair at the moment a key is rebound, since the chair can
    // change while the panel stays. Without a controller or a chair the request is dropped.
    sp.rebindKey = [](int key) {
        if (LevelControl* now = LevelControl::Instance.get())
            if (MC_Control* chair = now->chairController()) chair->keyrebind(key);
    };
    sp.gameObject().addComponent<MenuSelection>();
    sp.gameObject().hide();
    lc.settingpanel = &sp;
    lc.settingmenu = &sp.gameObject();
    lc.settingmenufirst = sp.settingmenufirst;
}

// Widgets made later on this canvas draw over earlier ones, so the order of the calls is the
// stacking order: backing and labels, touch controls, menu, settings panel.
void addHud(LevelControl& lc, tp::World& world) {
    tp::GameObject* canvasObj = world.createObject("UIparent");
    auto* canvas = canvasObj->addComponent<tp::Canvas>();
    canvas->referenceResolution = {1280, 720};
    tp::rectOf(*canvasObj);
    // The level name and the timer on one backing in the top left corner.
    overlayPanel(*canvasObj, "HudPanel", {0, 0}, {24, 24}, {330, 104}, UiColor(0.05f, 0.07f, 0.1f, 0.45f));
    // The backing spans 24 to 128 from the top. The name takes 32 to 72 and the timer 76 to 116,
    // so both fit inside it; move the three together.
    lc.LevelName = &addLabel(*canvasObj, "LevelName", 30, UiColor(1, 1, 1), tp::HAlign::Left, {0, 0}, {40, 32},
                             {300, 40});
    lc.Timer = &addLabel(*canvasObj, "Timer", 30, UiColor(1, 1, 0.85f), tp::HAlign::Left, {0, 0}, {40, 76},
                         {300, 40});
    lc.speedlabel = &addLabel(*canvasObj, "SpeedLabel", 30, UiColor(0.6f, 0.9f, 1), tp::HAlign::Right, {1, 0},
                              {-80, 36}, {140, 40});
    // Anchored by its bottom edge 60 units up and 44 high, the hint ends 104 units above the
    // screen's bottom. The touch controls place their ability buttons from 116 up on the strength
    // of that number.
    tp::Text& next = addLabel(*canvasObj, "Next", 30, UiColor(1, 1, 1), tp::HAlign::Center, {0.5f, 1}, {0, -60},
                              {900, 44});
    next.setText(Translation::getstring("tonextlevel"));
    lc.next = &next.gameObject();
    lc.UIparent = canvasObj;
    // These three fields take functions, not objects: the banner, the notice and the chooser are
    // built when the function is called.
    lc.Finish = finishBanner;
    lc.nomoresavept = noSavePointNotice;
    lc.ChangeChairMenu = buildChairChooser;
    // Under the menu, which draws over it.
    buildTouchControls(world, *canvasObj, lc);
    addMenu(lc, *canvasObj);
    addSettings(lc, *canvasObj);
}

// The labelled pieces' names over them on screen, on a canvas of their own
// made before the interface's, so the menu and banners draw over them. A
// label shows only while its level is the one shown.
void addChallengeLabels(tp::World& world, const std::vector<const LevelRow*>& course,
                        const std::vector<tp::GameObject*>& levels) {
    tp::GameObject* canvasObj = world.createObject("ChallengeLabels");
    auto* canvas = canvasObj->addComponent<tp::Canvas>();
    // The same reference size as the interface canvas, so label sizes mean the same on both.
    canvas->referenceResolution = {1280, 720};
    tp::rectOf(*canvasObj);
    for (size_t i = 0; i < course.size(); ++i)
        for (const LevelPiece& p : course[i]->pieces) {
            // The search runs under the level's own object, so two levels may use the same piece
            // name. Pieces with an empty label are skipped, and so is a name that is not found.
            tp::GameObject* piece = *p.label ? levels[i]->find(p.name) : nullptr;
            if (!piece) continue;
            const std::string name = std::string(course[i]->name) + p.name + "Label";
            tp::Text& text = addLabel(*canvasObj, name.c_str(), 22, UiColor(1, 1, 1), tp::HAlign::Center, {0, 0},
                                      {0, 0}, {420, 30});
            text.vAlign = tp::VAlign::Bottom;
            // With the pivot at the bottom centre and the text aligned to the bottom, the label
            // stands on the point it is placed at instead of being centred over it.
            tp::rectOf(text.gameObject()).pivot = {0.5f, 1};
            auto* label = text.gameObject().addComponent<ChallengeLabel>();
            label->target = piece;
            label->canvas = canvas;
            label->label = p.label;
            // Only the challenges ahead: far ones crowd together near the horizon.
            label->range = 16;
        }
}

// The camera follows the chair body's smoothed follow point (the seat when
// the chair has none).
void followChair(tp::World& world, tp::GameObject* chair) {
    tp::GameObject* cam = world.findRoot("Main Camera");
    tp::GameObject* seat = chair ? chairSeat(*chair) : nullptr;
    // With a null chair, or one without a seat, the camera keeps the target it had.
    if (!cam || !seat) return;
    ChairData* body = seat->getComponent<ChairData>();
    tp::GameObject* target = body && body->camFollow ? body->camFollow.get() : seat;
    if (auto* rig = cam->getComponent<tp::OrbitCameraRig>()) {
        rig->follow = target;
        rig->lookAt = target;
        rig->recenterHeading = true;
        // Comes after the new targets are set, so the rig jumps to the new chair rather than to
        // the old one.
        rig->snap();
    }
}

// The object must be a root with exactly this name, because followChair finds it by name on each
// chair change. The rig has no target until the first such change.
void addCamera(tp::World& world, const CameraHint& hint) {
    tp::GameObject* cam = world.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition(hint.position);
    cam->addComponent<tp::Camera>();
    auto* rig = cam->addComponent<tp::OrbitCameraRig>();
    for (size_t i = 0; i < hint.orbits.size(); ++i) rig->orbits[i] = hint.orbits[i];
    rig->yAxis.value = hint.vertical;
    // The player's camera settings (sensitivity, inversion, vertical re-centring),
    // re-read whenever a settings panel applies a change.
    cam->addComponent<Camerasetting>()->real = true;
}
}  // namespace

// The first missing number ends the course: with Level0, Level1 and Level3 in the table, two rows
// come back. The result holds plain pointers to table rows, which the scene's parts keep, so the
// rows must live as long as the scene.
std::vector<const LevelRow*> CourseScene::rows() {
    std::vector<const LevelRow*> out;
    for (int i = 0; i < LevelControl::kMaxLevels; ++i) {
        const LevelRow* row = levelRow("Level" + std::to_string(i));
        if (!row) break;
        out.push_back(row);
    }
    return out;
}

void CourseScene::build(tp::World& world) {
    const std::vector<const LevelRow*> course = rows();
    if (course.empty()) throw LevelError("the level table has no course row 'Level0'");
    tp::PhysicsWorld& pw = PhysicsLayers::install(world);
    // Gravity and solver iterations belong to the world, not to a level, so the first row's values
    // hold for the whole course.
    pw.setGravity(course[0]->gravity);
    pw.setSolverIterations(course[0]->solverIterations);

    // Music, the split marker and the ad facade, when the course is opened directly.
    PersistentObjects::ensure(world);
    tp::GameObject* control = world.createObject(kControllerName);
    auto* lc = control->addComponent<LevelControl>();
    lc->firstChair = firstChair_;
    std::vector<tp::GameObject*> levelObjs;
    for (size_t i = 0; i < course.size(); ++i) {
        const LevelRow& row = *course[i];
        tp::GameObject* levelObj = world.createObject(row.name);
        levelObjs.push_back(levelObj);
        // Checks the row before building it and throws on a bad one. By then the rows before it
        // are already in the world.
        buildLevelObjects(world, row, *levelObj);
        auto* parts = levelObj->addComponent<Levels>();
        // Collects the pieces a reset has to deal with: those with a mass and no mover. Static
        // pieces never leave their place and are left out.
        for (const LevelPiece& p : row.pieces)
            if (p.mass > 0 && p.mover.kind == MoverKind::None)  // movers keep moving through a reset
                if (tp::GameObject* loose = levelObj->find(p.name)) parts->GO.push_back(loose);
        levelObj->hide();
        lc->Levels.push_back(levelObj);
    }
    // One sun for the course; the shown level's row sets it and the sky.
    tp::GameObject* sunObj = world.createObject("Sun");
    // The look component needs the rows in level order, as it picks one by level number.
    auto* look = world.createObject("CourseLook")->addComponent<CourseLook>();
    look->rows = course;
    look->sun = sunObj->addComponent<tp::Light>();
    addCamera(world, course[0]->camera);
    // Each chair spawns at the start of the level shown when it is made.
    for (int type = 0; type < kChairTypeCount; ++type)
        lc->Chairs.push_back([type, course](tp::World& w, tp::GameObject* parent) {
            const LevelControl* now = LevelControl::Instance.get();
            // Falls back to level 0 when there is no controller, the level is negative, or the
            // number is past the end: with three rows, level 5 gives row 0. The row list is
            // captured by value because the factory outlives this function.
            const size_t lv = now && now->level >= 0 ? size_t(now->level) : 0;
            const StartPose& start = course[lv < course.size() ? lv : 0]->start;
            tp::GameObject* chair = spawnChair(w, type, start.position, start.facing, parent);
            ChairData::attach(*chair);
            return chair;
        });
    addChallengeLabels(world, course, levelObjs);
    addHud(*lc, world);
    tp::World* w = &world;
    // Only the world is captured; the camera is looked up again on each change.
    lc->OnCurrentChairChange.add([w](tp::GameObject* chair) { followChair(*w, chair); });
}

// The whole text must be a number within the course: "2" passes when there are three levels, while
// "2x", "", "-1" and "3" fail. On failure the caller's level is left as it was.
bool CourseScene::parseLevel(const std::string& text, int& level) {
    int v = -1;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v < 0 || v >= static_cast<int>(rows().size()))
        return false;
    level = v;
    return true;
}

bool CourseScene::parseOptions(const std::vector<std::string>& extra, std::string& error) {
    // Each run has its own options: an earlier run's chair is not this one's.
    firstChair_ = -1;
    for (size_t i = 0; i + 1 < extra.size(); ++i) {
        // The Sandbox's chair option picks the course's first chair too.
        int type = -1;
        // A chair value that is malformed or out of range is passed over without an error. When
        // several good ones are given, the last wins.
        if (extra[i] != "--chair") continue;
        auto [p, ec] = std::from_chars(extra[i + 1].data(), extra[i + 1].data() + extra[i + 1].size(), type);
        if (ec == std::errc() && p == extra[i + 1].data() + extra[i + 1].size() && type >= 0 && type < kChairTypeCount)
            firstChair_ = type;
    }
    for (size_t i = 0; i < extra.size(); ++i) {
        if (extra[i] != "--level") continue;
        int level = 0;
        if (i + 1 >= extra.size() || !parseLevel(extra[i + 1], level)) {
            error = "--level needs a course level from 0 to " + std::to_string(rows().size() - 1);
            return false;
        }
        // Takes effect at once, so an earlier good level stays selected even if a later one makes
        // the call fail.
        PlayerDataControl::setSelectedLevel(level);
    }
    return true;
}

void CourseScene::install(tp::World& world, tp::Console&) {
    world.registerScene(kSceneName, [](tp::World& w) { build(w); });
}

}  // namespace tetrapod
