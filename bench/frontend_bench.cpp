// The front end's costs: a returning player's start to an interactive main
// menu (the whole process, headless and, where a display exists, windowed),
// one settings change applied and saved, and the main menu's interface work
// in a frame, each next to a baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/game_process.h"
#include "engine/console/console.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "game/content/PhysicsLayers.h"
#include "game/content/menu/MainMenuScene.h"
#include "game/content/menu/SettingsPanelBuilder.h"
#include "game/content/sandbox/Sandbox.h"
#include "game/menu/MainMenuControl.h"
#include "game/menu/MenuSelection.h"
#include "game/menu/PlayerDataControl.h"
#include "game/menu/SettingPanel.h"
#include "game/menu/Translation.h"

namespace {

using namespace tetrapod;

std::string tempFolder(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("tetrapod-bench-frontend-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A data folder whose record has a language chosen: the game then passes the
// language screen at once, as on every run after the first.
std::string returningPlayer(bool headless) {
    const std::string dir = tempFolder(headless ? "returning-headless" : "returning-window");
    const std::string script = dir + "/choose.console";
    FILE* f = std::fopen(script.c_str(), "w");
    std::fputs("click LanguageScreen/Panel/English\nframes 2\n", f);
    std::fclose(f);
    bench::runGame({"--headless", "--quiet", "--data-dir", dir + "/data", "--script", script}, true);
    return dir + "/data";
}

// Process start to the main menu's first frame (frame 1 is the language
// screen, which loads "Main" at its end; frame 2 is the menu's first, with
// its selection up). Arg 0 headless, 1 a window (skipped without a display).
// Baseline: the same binary printing its version.
void BM_StartToMainMenu(benchmark::State& state) {
    const bool window = state.range(0) == 1;
    const bool baseline = state.range(1) == 0;
    if (window && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    const std::string data = returningPlayer(!window);
    std::vector<std::string> args{"--version"};
    if (!baseline) {
        args = {"--quiet", "--data-dir", data, "--frames", "2"};
        if (!window) args.insert(args.begin(), "--headless");
    }
    for (auto _ : state)
        if (!bench::runGame(args, true)) state.SkipWithError("the game did not run");
    state.SetLabel(baseline ? "baseline: process start only" : window ? "windowed" : "headless");
}
BENCHMARK(BM_StartToMainMenu)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"window", "menu"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

struct Quiet {
    Quiet(const std::string& name) {
        tp::Application::setDataPath(tempFolder(name));
        tp::Prefs::reload();
        tp::Log::setPrintToStderr(false);
        tp::Input::reset();
        PlayerDataControl::reset();
        PlayerDataControl::ensureLoaded();
        Translation::reset();
        Translation::setLanguageFirst(Translation::kEnglish);
    }
    ~Quiet() {
        PlayerDataControl::reset();
        Translation::reset();
    }
};

// "Main" built and run to its first interactive frame inside this process,
// the persistent objects already made (the first load makes them and starts
// the music's background render). Baseline: the Sandbox the same way.
void BM_MainMenuSceneLoad(benchmark::State& state) {
    const bool menu = state.range(0) == 1;
    Quiet quiet("scene-load");
    tp::World world;
    tp::Console console(world);
    tp::UiSystem::install(world, &console);
    PhysicsLayers::install(world);
    MainMenuScene::install(world, console);
    Sandbox::install(world, console);
    const char* scene = menu ? MainMenuScene::kSceneName : Sandbox::kSceneName;
    world.loadSceneNow(scene);  // the clips, once
    for (auto _ : state) {
        world.loadSceneNow(scene);
        world.runFrame(1.0f / 60);
        world.runFrame(1.0f / 60);
    }
    state.SetLabel(menu ? "Main" : "baseline: the Sandbox");
}
BENCHMARK(BM_MainMenuSceneLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One Left or Right on the music row: the step, the label, applyUserSetting
// (screen, quality, camera and music re-read) and the two save files written.
// Arg 1 is the same change without the save (the step and the label only).
void BM_SettingsChange(benchmark::State& state) {
    const bool save = state.range(0) == 0;
    Quiet quiet("settings");
    tp::World world;
    tp::Console console(world);
    tp::UiSystem::install(world, &console);
    tp::GameObject* canvas = world.createObject("Canvas");
    canvas->addComponent<tp::Canvas>();
    SettingPanel& sp = buildSettingsPanel(*canvas, {});
    world.runFrame(1.0f / 60);
    tp::EventSystem::current()->setSelectedGameObject(sp.settinglabels[SettingPanel::kMusicVolume].get());
    bool right = false;
    for (auto _ : state) {
        right = !right;
        if (save) {
            right ? sp.Right() : sp.Left();
        } else {
            float& v = sp.usersetting.musicvolume;
            v = right ? v + 5 : v - 5;
            sp.theitems[SettingPanel::kMusicVolume]->setText(SettingPanel::volumeText(v));
        }
    }
    state.SetLabel(save ? "step, apply and save" : "baseline: the step and its label");
}
BENCHMARK(BM_SettingsChange)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The main menu's interface in one frame: the selection upkeep, the layout
// of every panel's widgets and the draw list (labels unchanged), on the
// real "Main" scene. Arg 1 adds a selection move every frame (a "low" sound
// and two buttons re-tinted).
void BM_MainMenuInterfaceFrame(benchmark::State& state) {
    Quiet quiet("menu");
    tp::World world;
    tp::Console console(world);
    tp::UiSystem& ui = tp::UiSystem::install(world, &console);
    PhysicsLayers::install(world);
    MainMenuScene::install(world, console);
    world.loadSceneNow(MainMenuScene::kSceneName);
    for (int i = 0; i < 3; ++i) world.runFrame(1.0f / 60);
    MainMenuControl* mm = MainMenuControl::Instance.get();
    auto* selection = world.findRoot(MainMenuScene::kCanvasName)->getComponent<MenuSelection>();
    tp::GameObject* a = mm->firstselected[0].get();
    tp::GameObject* b = world.findRoot(MainMenuScene::kCanvasName)->find("Panels/Main/Settings");
    const bool moving = state.range(0) == 1;
    bool flip = false;
    for (auto _ : state) {
        if (moving) tp::EventSystem::current()->setSelectedGameObject((flip = !flip) ? b : a);
        selection->update();
        ui.layout(world);
        benchmark::DoNotOptimize(tp::uiDrawList().vertices.data());
    }
    state.counters["vertices"] = double(tp::uiDrawList().vertices.size());
    state.SetLabel(moving ? "a selection move every frame" : "selection still");
}
BENCHMARK(BM_MainMenuInterfaceFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
