#include "engine/platform/runtime.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <thread>

#include "engine/audio/audio_system.h"
#include "engine/core/application.h"
#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/lobby/lobby_module.h"
#include "engine/platform/lobby_net_bridge.h"
#include "engine/net/net_console.h"
#include "engine/physics/physics_world.h"
#include "engine/events/event_pump.h"
#include "engine/platform/sdl_window.h"
#include "engine/ui/install_ui.h"
#include "engine/android/android_module.h"
#include "engine/android/scripted_host.h"
#include "engine/camera/orbit_camera_rig.h"
#include "engine/render/gl_surface.h"
#include "engine/render/render_module.h"
#include "engine/ui/ui_system.h"

namespace tp {

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
    if (!options_.dataDir.empty()) Application::setDataPath(options_.dataDir);
    Prefs::reload();
    if (options_.quietLog) Log::setPrintToStderr(false);

    if (!options_.events.empty()) {
        eventFile_ = options_.events == "-" ? stdout : std::fopen(options_.events.c_str(), "w");
        if (!eventFile_) {
            startError_ = "cannot write the event stream to " + options_.events;
        } else {
            eventSink_ = EventStream::addSink(EventStream::fileSink(eventFile_));
            // Every log line reaches the stream too, also once the log's
            // output is switched off.
            Log::addListener(
                [](LogLevel l, std::string_view text) {
                    EventStream::emit("log", {{"level", logLevelName(l)}, {"text", std::string(text)}});
                },
                true);
        }
    }

    // Take the data folder now (after the log reaches the stream), so a second
    // instance says at start that it will not save.
    Application::ownsDataFolder();

    // Events and controllers work headless too (virtual gamepads in tests).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) Log::warning(std::string("SDL events unavailable: ") + SDL_GetError());

    world_ = std::make_unique<World>();
    if (options_.seed) {
        WorldScope scope(*world_);
        Random::seed(*options_.seed);
    } else if (!options_.headless) {
        // A player's run draws anew each time (the music's first track, the
        // menu's display chair); headless runs keep the fixed seed.
        WorldScope scope(*world_);
        Random::seed((uint64_t(std::random_device{}()) << 32) ^ uint64_t(std::random_device{}()));
    }
    console_ = std::make_unique<Console>(*world_);
    console_->setFrameRunner([this] { runOneFrame(); });
    console_->setFrameTime(options_.frameTime);
    console_->setEchoReplies(options_.events != "-");

    if (options_.headless) {
        Application::setPlatform(RuntimePlatform::Headless);
    } else {
        window_ = std::make_shared<SdlWindow>();
        if (window_->open("tetrapod", options_.offscreen)) {
            Application::setDisplay(window_);
        } else {
            if (startError_.empty())
                startError_ = window_->error() +
                              ": run with --headless for no window, or --offscreen for one that shows nowhere";
            window_.reset();
        }
    }
    installModules();
}

Runtime::~Runtime() {
    console_.reset();
    world_.reset();
    Application::setDisplay(nullptr);
    window_.reset();
    if (eventSink_) EventStream::removeSink(eventSink_);
    if (eventFile_ && eventFile_ != stdout) std::fclose(eventFile_);
    SDL_Quit();
}

void Runtime::installModules() {
    // Each engine module adds its systems and console commands here, one line
    // each, in this order (input first: its events reach the others' frame).
    // input (keys typed into a text field or the console window are not game input):
    installInput(*world_, *console_);
    World* w = world_.get();
    Input::setKeyboardCaptured([w] { return UiSystem::keyboardCapturedIn(*w); });
    // Nor are mouse presses that a widget took.
    Input::setMouseCaptured([w](const std::string& path) { return UiSystem::mouseCapturedIn(*w, path); });
    // physics:
    installPhysics(*world_, *console_);
    // audio:
    installAudio(*world_, *console_, options_.headless);
    // render:
    GlSurface surface;
    if (window_ && window_->handle() && window_->glContext()) {
        SDL_Window* sdl = window_->handle();
        surface.procAddress = [](const char* name) { return SDL_GL_GetProcAddress(name); };
        surface.drawableSize = [sdl](int& width, int& height) { SDL_GL_GetDrawableSize(sdl, &width, &height); };
    }
    installRender(*world_, *console_, surface.procAddress ? &surface : nullptr);
    installCamera(*world_, [](const std::string& axis) { return Input::getAxis(axis); });
    // ui:
    installUi(*world_, *console_);
    // lobby (the client connects on first use):
    installLobby(*world_, *console_);
    // net:
    net::installNet(*world_, *console_);
    installLobbyNetBridge(*world_);
    // the phone's host application (the desktop host answers nothing):
    installAndroid(*world_, *console_);
    if (!options_.androidFields.empty()) {
        auto host = std::make_unique<ScriptedHost>();
        for (auto& [name, value] : options_.androidFields) host->setField(name, value);
        setAndroidHost(*world_, std::move(host));
    }
}

void Runtime::start() {
    if (started_) return;
    started_ = true;
    // The program registers its scenes and names the first; with neither that
    // nor --scene the world starts empty (console-driven hosts load their own).
    std::string first = !options_.scene.empty() ? options_.scene : defaultScene_;
    if (!first.empty()) {
        if (world_->hasScene(first))
            world_->loadSceneNow(first);
        else
            Log::error("no scene named '" + first + "'");
    }
    lastCounter_ = SDL_GetPerformanceCounter();
}

bool Runtime::unattended() const { return options_.headless || (window_ && window_->invisible()); }

void Runtime::runOneFrame() {
    WorldScope scope(*world_);  // device events reach this runtime's world
    if (!EventPump::poll()) Application::quit();
    float dt = options_.frameTime;
    if (!options_.headless || options_.realTime) {
        uint64_t now = SDL_GetPerformanceCounter();
        dt = float(double(now - lastCounter_) / double(SDL_GetPerformanceFrequency()));
        lastCounter_ = now;
        if (options_.headless && dt < options_.frameTime) {
            // A real-time host paces itself instead of spinning.
            std::this_thread::sleep_for(std::chrono::duration<double>(options_.frameTime - dt));
            uint64_t after = SDL_GetPerformanceCounter();
            dt += float(double(after - now) / double(SDL_GetPerformanceFrequency()));
            lastCounter_ = after;
        }
        // "seconds S" advances exactly S: the frame that reaches it is cut short.
        dt = float(std::min(double(dt), console_->advanceBudget()));
    }
    world_->runFrame(dt);
    if (window_) window_->present();
}

int Runtime::run() {
    if (!startError_.empty()) {
        std::fprintf(stderr, "error: %s\n", startError_.c_str());
        return kExitCannotStart;
    }
    start();
    auto done = [this] {
        return console_->quitRequested() || world_->quitRequested() || Application::quitRequested();
    };
    long frames = 0;
    auto limitReached = [&] { return options_.frames >= 0 && frames >= options_.frames; };

    if (options_.hostPort) {
        WorldScope scope(*world_);
        std::string error;
        if (!net::startDedicatedServer(*world_, *options_.hostPort, error)) {
            Log::error("cannot host: " + error);
            EventStream::emit("quit", {{"errors", 1}});
            return 1;
        }
    }
    if (!options_.script.empty()) console_->runScript(options_.script);

    bool interactiveStdin = options_.stdinConsole ||
                            (unattended() && options_.script.empty() && options_.frames < 0 && !options_.hostPort);
    if (!done() && interactiveStdin) {
        std::string line;
        while (!done() && std::getline(std::cin, line)) console_->execute(line);
    } else if (!done() && (options_.script.empty() || options_.keepRunning || !unattended() || options_.hostPort)) {
        while (!done() && !limitReached()) {
            runOneFrame();
            ++frames;
        }
    }
    EventStream::emit("quit", {{"errors", console_->errorCount()}});
    return console_->errorCount() > 0 ? kExitCommandFailed : kExitOk;
}

}  // namespace tp
