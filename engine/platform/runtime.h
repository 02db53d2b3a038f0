#pragma once
// The program's main loop, windowed or headless, and the wiring of the engine
// modules into one World. The game layer registers its scenes and console
// commands on the Runtime before run().

#include <memory>
#include <string>

#include "engine/console/console.h"
#include "engine/core/world.h"
#include "engine/platform/runtime_options.h"

namespace tp {

class SdlWindow;

class Runtime {
public:
    explicit Runtime(RuntimeOptions options);
    ~Runtime();

    World& world() { return *world_; }
    Console& console() { return *console_; }
    const RuntimeOptions& options() const { return options_; }
    bool headless() const { return options_.headless; }
    SdlWindow* window() const { return window_.get(); }

    // The scene loaded at start when --scene is not given (none: an empty world).
    void setDefaultScene(std::string name) { defaultScene_ = std::move(name); }

    // Runs until quit; returns the process exit code (1 when a console command
    // failed). A runtime that cannot start (startError()) runs nothing and
    // returns kExitCannotStart.
    int run();
    // Why the program cannot run as asked (no display without --headless, an
    // event stream that cannot be written); "" when it can. The runtime still
    // works without its window or stream, for hosts that check for themselves.
    const std::string& startError() const { return startError_; }
    // Runs without anyone watching: headless, or in a window that shows
    // nowhere. It ends when its script does, as a headless run.
    bool unattended() const;
    // One frame: events, the world's frame, presentation.
    void runOneFrame();

private:
    void start();
    void installModules();

    RuntimeOptions options_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Console> console_;
    std::shared_ptr<SdlWindow> window_;
    std::string defaultScene_;
    std::string startError_;
    int eventSink_ = 0;
    FILE* eventFile_ = nullptr;
    uint64_t lastCounter_ = 0;
    bool started_ = false;
};

}  // namespace tp
