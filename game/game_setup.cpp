/*
 * Connects the game layer to a runtime. gameOptions() describes the command-line options and gives
 * the ones that take a value a check, which works without a world and changes no lasting state.
 * registerGame() ties static game state to the end of the runtime's world, installs the scenes,
 * and only then parses the extra options for real. It finishes by naming the language screen as
 * the default scene.
 */
#include "game/game_setup.h"

#include "engine/core/log.h"
#include "engine/platform/runtime.h"
#include "engine/core/world.h"
#include "game/chair/MobileUIContorller.h"
#include "game/menu/PlayerDataControl.h"
#include "game/menu/Translation.h"
#include "game/net/LeaderBoard.h"
#include "game/publishing/AdEmpty.h"
#include "game/content/PhysicsLayers.h"
#include "game/content/chairs/ChairRigs.h"
#include "game/content/course/CourseScene.h"
#include "game/content/menu/LanguageScreen.h"
#include "game/content/menu/MainMenuScene.h"
#include "game/content/sandbox/Sandbox.h"

namespace tetrapod {

std::vector<tp::HostOption> gameOptions() {
    return {{"--chair", "N", "the Sandbox's chair type (0-7)", [](const std::string& value) {
                 std::string error;
                 // Reads into a copy: checking must not pick the chair before a world exists.
                 const int before = Sandbox::chairType;
                 const bool good = Sandbox::parseOptions({"--chair", value}, error);
                 Sandbox::chairType = before;
                 // An empty string means the value passed; any other text is the message saying
                 // what was expected and what was given.
                 return good ? std::string() : "--chair expects a chair type from 0 to " + std::to_string(kChairTypeCount - 1) + ", got '" + value + "'";
             }},
            {"--level", "N", "the course level the \"Levels\" scene starts at", [](const std::string& value) {
                 int level = 0;
                 // `level` is a throwaway here: only the verdict counts, and the level is really
                 // chosen by CourseScene::parseOptions() in registerGame().
                 return CourseScene::parseLevel(value, level)
                            ? std::string()
                            : "--level expects a course level from 0 to " +
                                  std::to_string(CourseScene::rows().size() - 1) + ", got '" + value + "'";
             }},
            {"--touch-controls", "", "the course's on-screen buttons, as on a phone", nullptr}};
}

void registerGame(tp::Runtime& runtime) {
    // The game's process-wide holders belong to this runtime's world: reset
    // them when it ends, so a later world (a test, a client beside a host)
    // never sees what this one left.
    {
        // The three calls below take no world argument, so the scope makes this runtime's world
        // the current one while they run.
        tp::WorldScope scope(runtime.world());
        PlayerDataControl::resetWhenWorldEnds();
        Translation::resetWhenWorldEnds();
        LeaderBoard::resetWhenWorldEnds();
    }
    runtime.world().atEnd(&Sandbox::chairType, [] { Sandbox::chairType = 0; });
    runtime.world().atEnd(&AdEmpty::firstSceneOfBuild, [] { AdEmpty::firstSceneOfBuild.clear(); });
    PhysicsLayers::install(runtime.world());
    Sandbox::install(runtime.world(), runtime.console());
    CourseScene::install(runtime.world(), runtime.console());
    LanguageScreen::install(runtime.world(), runtime.console());
    MainMenuScene::install(runtime.world(), runtime.console());
    std::string error;
    // Both parsers read the same list of extra options. A failure is logged and start-up goes on,
    // so a bad value does not keep the game from running.
    if (!Sandbox::parseOptions(runtime.options().extra, error)) tp::Log::error(error);
    if (!CourseScene::parseOptions(runtime.options().extra, error)) tp::Log::error(error);
    MobileUIContorller::parseOptions(runtime.options().extra);
    // The same scene name goes to the runtime and to AdEmpty; the second copy is emptied again by
    // the callback registered above.
    runtime.setDefaultScene(LanguageScreen::kSceneName);
    AdEmpty::firstSceneOfBuild = LanguageScreen::kSceneName;
}

}  // namespace tetrapod
