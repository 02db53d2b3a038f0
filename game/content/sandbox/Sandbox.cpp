#include "game/content/sandbox/Sandbox.h"

#include <charconv>

#include "engine/camera/orbit_camera_rig.h"
#include "engine/console/console.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/content/chairs/ChairRigs.h"
#include "game/content/levels/LevelBuilder.h"
#include "game/content/levels/LevelTable.h"

namespace tetrapod {

namespace {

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
    buildLevel(world, level());
    addHelp(world);
    respawn(world, chairType);
    tp::Log::info("Sandbox: q w e r swing the legs forwards, a s d f backwards, g h the abilities; "
                  "console `chair N` picks chair type N");
}

tp::GameObject* Sandbox::respawn(tp::World& world, int type) {
    if (type < 0 || type >= kChairTypeCount) return nullptr;
    chairType = type;
    if (tp::GameObject* old = world.findRoot(kChairName)) world.destroyImmediate(old);
    const StartPose& start = level().start;
    tp::GameObject* chair = spawnChair(world, type, start.position, start.facing);
    chair->setName(kChairName);
    followSeat(world, chair);
    return chair;
}

const LevelRow& Sandbox::level() {
    static const LevelRow* row = levelRow(kSceneName);
    if (!row) throw LevelError(std::string("the level table has no row '") + kSceneName + "'");
    return *row;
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
