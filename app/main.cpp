// tetrapod: the game, windowed or headless (--headless), with the automation
// console (--script, --console) and the event stream (--events).

#include <cstdio>

#include "engine/platform/runtime.h"
#include "game/game_setup.h"
#include "samples/samples.h"

int main(int argc, char** argv) {
    tp::RuntimeOptions options;
    int exitCode = 0;
    if (auto message = tp::RuntimeOptions::parse(argc, argv, options, exitCode, tetrapod::gameOptions())) {
        std::fputs(message->c_str(), exitCode ? stderr : stdout);
        return exitCode;
    }
    tp::Runtime runtime(options);
    tp::registerSamples(runtime.world());
    tetrapod::registerGame(runtime);
    return runtime.run();
}
