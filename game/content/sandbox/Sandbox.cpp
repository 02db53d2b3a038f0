/*
 * Assembles a practice scene from one level row: the pieces, the interface over them, then a chair
 * at the row's start pose. Chair changes go through respawn(), which swaps the object under one
 * fixed name, remembers its type and turns the camera to it; reset() calls it with the remembered
 * type and emits an event. SandboxChair finds the current chair by that name and looks again after
 * a swap, so its users need no notice. parseOptions() can choose the type before the scene is
 * built, and install() registers the scene and the console commands.
 */
#include "game/content/sandbox/Sandbox.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/camera/orbit_camera_rig.h"
#include "engine/console/console.h"
#include "engine/core/event_stream.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/chair/ChairControl.h"
#include "game/chair/MC_Control.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/content/chairs/ChairRigs.h"
#include "game/content/levels/LevelBuilder.h"
#include "game/content/levels/LevelTable.h"
#include "game/content/menu/PersistentObjects.h"
#include "game/content/sandbox/ChairReadout.h"
#include "game/content/sandbox/ChallengeLabel.h"
#include "game/content/sandbox/KeyHelp.h"
#include "game/content/sandbox/LineCrossing.h"
#include "game/content/sandbox/SandboxRebind.h"
#include "game/content/sandbox/SandboxReset.h"

namespace tetrapod {

namespace {

tp::Text& addLabel(tp::World& world, tp::GameObject& canvas, const char* name, float size, tp::UiColor color) {
    tp::GameObject* obj = world.createObject(name, &canvas);
    auto* text = obj->addComponent<tp::Text>();
    text->fontSize = size;
    text->color = color;
    // Text laid over the scene must not catch the pointer.
    text->raycastTarget = false;
    return *text;
}

// A dark see-through backing, so white text reads over the sky and the ground.
void addPanel(tp::World& world, tp::GameObject& canvas, const char* name, tp::UiVec2 anchor, tp::UiVec2 position,
              tp::UiVec2 size, tp::UiVec2 pivot) {
    tp::GameObject* obj = world.createObject(name, &canvas);
    auto* image = obj->addComponent<tp::Image>();
    image->color = tp::UiColor(0.05f, 0.07f, 0.1f, 0.45f);
    image->raycastTarget = false;
    tp::rectOf(*obj).place(anchor, position, size);
    tp::rectOf(*obj).pivot = pivot;
}

// The interface: key help (top left), the read-out (bottom left), the line's
// message (top centre) and the challenges' labels over their pieces.
void addHud(tp::World& world, const LevelRow& row) {
    tp::GameObject* canvasObj = world.createObject("HelpCanvas");
    auto* canvas = canvasObj->addComponent<tp::Canvas>();
    // The positions and sizes below are in units of this 1280 by 720 layout.
    canvas->referenceResolution = {1280, 720};
    tp::rectOf(*canvasObj);

    // A root object with a fixed name, because the `rebind` command finds it again with findRoot.
    tp::GameObject* input = world.createObject(SandboxReset::kObjectName);
    auto* reset = input->addComponent<SandboxReset>();
    input->addComponent<SandboxRebind>();

    addPanel(world, *canvasObj, "HelpPanel", {0, 0}, {10, 8}, {840, 146}, {0, 0});
    addPanel(world, *canvasObj, "ReadoutPanel", {0, 1}, {10, -10}, {440, 40}, {0, 1});
    tp::Text& help = addLabel(world, *canvasObj, "Help", 18, tp::UiColor(1, 1, 1));
    tp::rectOf(help.gameObject()).place({0, 0}, {20, 14}, {1000, 150});
    tp::rectOf(help.gameObject()).pivot = {0, 0};
    auto* keys = help.gameObject().addComponent<KeyHelp>();
    keys->reset = reset;
    // Labels are read without a null check, so a piece with no challenge needs an empty string.
    // Labels "A" and "B" give "A, B", with no comma in front.
    for (const LevelPiece& p : row.pieces)
        if (*p.label) keys->challenges += (keys->challenges.empty() ? "" : ", ") + std::string(p.label);

    // The chair's tips, over the read-out: how this chair gets up and up the step.
    addPanel(world, *canvasObj, "TipsPanel", {0, 1}, {10, -56}, {840, 52}, {0, 1});
    tp::Text& tips = addLabel(world, *canvasObj, "Tips", 18, tp::UiColor(1, 1, 1));
    tp::rectOf(tips.gameObject()).place({0, 1}, {20, -60}, {1000, 46});
    tp::rectOf(tips.gameObject()).pivot = {0, 1};
    // This has to be set before KeyHelp's first update: tips are written along with the help, so a
    // text connected later would stay blank until a binding or the chair type changed.
    keys->tips = &tips;

    tp::Text& readout = addLabel(world, *canvasObj, "Readout", 24, tp::UiColor(1, 1, 0.85f));
    tp::rectOf(readout.gameObject()).place({0, 1}, {20, -16}, {600, 34});
    tp::rectOf(readout.gameObject()).pivot = {0, 1};
    readout.gameObject().addComponent<ChairReadout>()->start = row.start.position;

    // The line's message on its own backing, shown only while there is a message.
    addPanel(world, *canvasObj, "MessagePanel", {0.5f, 0}, {0, 186}, {640, 56}, {0.5f, 0.5f});
    // addPanel returns nothing, so the panel is fetched by its name.
    tp::GameObject& messagePanel = *canvasObj->find("MessagePanel");
    tp::Text& message = addLabel(world, messagePanel, "Message", 34, tp::UiColor(1, 0.92f, 0.4f));
    message.hAlign = tp::HAlign::Center;
    message.vAlign = tp::VAlign::Middle;
    tp::rectOf(message.gameObject()).stretch();
    // The message is a child of the panel, so switching the panel off hides both until a line is
    // crossed.
    messagePanel.setActive(false);

    for (const LevelPiece& p : row.pieces) {
        // Pieces are matched to the row by object name, which is why the level must be built
        // before the interface. A piece with no root object of its name gets neither a line nor a
        // label.
        tp::GameObject* piece = world.findRoot(p.name);
        if (!piece) continue;
        if (p.kind == PieceKind::Line) {
            auto* line = piece->addComponent<LineCrossing>();
            line->width = p.size.x;
            // A line without a label still works: its message falls back on the piece's name,
            // though no text floats over it.
            line->label = *p.label ? p.label : p.name;
            line->message = &message;
        }
        if (!*p.label) continue;
        tp::Text& text = addLabel(world, *canvasObj, (std::string(p.name) + "Label").c_str(), 20,
                                  tp::UiColor(1, 1, 1));
        text.hAlign = tp::HAlign::Center;
        text.vAlign = tp::VAlign::Bottom;
        tp::rectOf(text.gameObject()).place({0, 0}, {0, 0}, {240, 30});
        // The pivot at the bottom centre puts the label's lower edge on the point ChallengeLabel
        // computes, so the words stand above it. The anchor is the top left corner, which that
        // point is measured from.
        tp::rectOf(text.gameObject()).pivot = {0.5f, 1};
        auto* label = text.gameObject().addComponent<ChallengeLabel>();
        label->target = piece;
        label->canvas = canvas;
        label->label = p.label;
    }
}

// A whole number in 0..count-1, nothing else.
bool parseIndex(const std::string& text, int count, int& out) {
    int v = -1;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up: with count 8, "7" passes, while "8", "-1", "7x", " 7" and ""
    // fail. On failure out keeps its old value.
    if (ec != std::errc() || p != text.data() + text.size() || v < 0 || v >= count) return false;
    out = v;
    return true;
}

bool parseType(const std::string& text, int& out) { return parseIndex(text, kChairTypeCount, out); }

void followSeat(tp::World& world, tp::GameObject* chair) {
    tp::GameObject* cam = world.findRoot("Main Camera");
    if (!cam || !chair) return;
    if (auto* rig = cam->getComponent<tp::OrbitCameraRig>()) {
        tp::GameObject* seat = chairSeat(*chair);
        rig->follow = seat;
        rig->lookAt = seat;
        rig->recenterHeading = true;  // the view swings behind the chair
        // Comes after the targets and the heading flag, so the jump already uses the new seat.
        rig->snap();
    }
}
}  // namespace

void Sandbox::build(tp::World& world) {
    // Opened first, it makes the run's long-lived objects (the ad facade among them).
    PersistentObjects::ensure(world);
    // The order matters: addHud looks for the pieces made here. The chair can come last because
    // the interface looks it up when it updates.
    buildLevel(world, level());
    addHud(world, level());
    respawn(world, chairType);
    tp::Log::info("Sandbox: q w e r swing the legs forwards, a s d f backwards, g h the abilities, "
                  "backspace starts over; console `chair N` picks chair type N, `reset` starts over");
}

// Replaces the chair with a fresh one at the start. A type out of range returns null before
// anything changes, so the old chair and the remembered type stay.
tp::GameObject* Sandbox::respawn(tp::World& world, int type) {
    if (type < 0 || type >= kChairTypeCount) return nullptr;
    chairType = type;
    // Destroyed at once rather than later, so two chairs don't share the name that lookups go by.
    if (tp::GameObject* old = world.findRoot(kChairName)) world.destroyImmediate(old);
    const StartPose& start = level().start;
    tp::GameObject* chair = spawnChair(world, type, start.position, start.facing);
    // From here on Sandbox::chair() can find it, and with it SandboxChair.
    chair->setName(kChairName);
    followSeat(world, chair);
    return chair;
}

// Unlike a bare respawn(), this reports to the event stream, with the chair type and who asked,
// such as "console" from the command below.
tp::GameObject* Sandbox::reset(tp::World& world, const char* by) {
    tp::GameObject* chair = respawn(world, chairType);
    tp::EventStream::emit("chair_reset", {{"chair", chairType}, {"by", by}});
    return chair;
}

tp::GameObject* Sandbox::chair(tp::World& world) { return world.findRoot(kChairName); }

void SandboxChair::refresh(tp::World& world) {
    // While the handle still resolves, the cached parts are good. Once the chair is destroyed it
    // reads as empty, and the three handles are renewed together, so seat and controller come from
    // the same chair. With no chair in the world, the search repeats on the next call.
    if (chair_) return;
    tp::GameObject* c = Sandbox::chair(world);
    chair_ = c;
    seat_ = c ? chairSeat(*c) : nullptr;
    controller_ = c ? chairController(*c) : nullptr;
}

tp::GameObject* SandboxChair::chair(tp::World& world) {
    refresh(world);
    return chair_.get();
}

tp::GameObject* SandboxChair::seat(tp::World& world) {
    refresh(world);
    return seat_.get();
}

// Refreshes first, like the two getters above, and gives null when there is no chair; callers
// should ask again rather than keep the pointer across a respawn.
MC_Control* SandboxChair::controller(tp::World& world) {
    refresh(world);
    return controller_.get();
}

const LevelRow& Sandbox::level() {
    // Looked up once, on the first call. A missing row throws on this and on later calls, so
    // callers get a valid reference or an exception.
    static const LevelRow* row = levelRow(kSceneName);
    if (!row) throw LevelError(std::string("the level table has no row '") + kSceneName + "'");
    return *row;
}

// Reads `--chair N` and passes over other arguments. If it is given twice the last one wins. It
// sets the type that build() spawns, so it has to run before the scene opens to affect the first
// chair.
bool Sandbox::parseOptions(const std::vector<std::string>& extra, std::string& error) {
    for (size_t i = 0; i < extra.size(); ++i) {
        if (extra[i] != "--chair") continue;
        int type = 0;
        // The bounds test comes first, so a trailing `--chair` gives the error instead of reading
        // past the end.
        if (i + 1 >= extra.size() || !parseType(extra[i + 1], type)) {
            error = "--chair needs a chair type from 0 to " + std::to_string(kChairTypeCount - 1);
            return false;
        }
        chairType = type;
    }
    return true;
}

// The command handlers hold the console by reference, so it must outlive them. Each returns an
// empty string on success and the error text otherwise, while console.reply() carries the normal
// answer.
void Sandbox::install(tp::World& world, tp::Console& console) {
    world.registerScene(kSceneName, [](tp::World& w) { build(w); });
    console.registerCommand("chair", "chair N", "respawns the sandbox chair as chair type N (0-7)",
                            [&console](const tp::Console::Args& a) {
                                int type = 0;
                                if (a.size() != 1 || !parseType(a[0], type))
                                    return std::string("chair type must be 0 to 7");
                                tp::World& w = console.world();
                                // The commands can be typed in other scenes too, where respawn()
                                // would put a chair into the wrong level.
                                if (w.currentScene() != kSceneName) return std::string("not in the Sandbox scene");
                                respawn(w, type);
                                console.reply(chairRig(type).look);
                                return std::string();
                            });
    console.registerCommand("reset", "reset", "puts a fresh sandbox chair of the same type back at the start",
                            [&console](const tp::Console::Args& a) {
                                if (!a.empty()) return std::string("reset takes no arguments");
                                tp::World& w = console.world();
                                if (w.currentScene() != kSceneName) return std::string("not in the Sandbox scene");
                                reset(w, "console");
                                return std::string();
                            });
    console.registerCommand("rebind", "rebind K",
                            "the next key pressed becomes chair key K (0-9: LBF LFF RFF RBF LBB LFB RFB RBB "
                            "Ability1 Ability2); Escape cancels",
                            [&console](const tp::Console::Args& a) {
                                int key = -1;
                                // The count is tested before a[0] is read. Key 4 stands for LBB,
                                // the same numbering as keyActionNames().
                                if (a.size() != 1 || !parseIndex(a[0], ChairControl::kKeyCount, key))
                                    return std::string("key must be 0 to 9");
                                tp::World& w = console.world();
                                if (w.currentScene() != kSceneName) return std::string("not in the Sandbox scene");
                                tp::GameObject* input = w.findRoot(SandboxReset::kObjectName);
                                auto* rebind = input ? input->getComponent<SandboxRebind>() : nullptr;
                                // Covers a missing input object, a missing component and a refusal
                                // by begin() with one answer.
                                if (!rebind || !rebind->begin(key)) return std::string("no chair to rebind");
                                console.reply(std::string("press the new key for ") +
                                              ChairControl::keyActionNames()[size_t(key)] + " (Escape cancels)");
                                return std::string();
                            });
}

}  // namespace tetrapod
