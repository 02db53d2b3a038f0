#pragma once
// Entry point of the game layer: registers its scenes, types and console
// commands with the runtime, and names its command-line options.

#include <vector>

#include "engine/platform/runtime_options.h"

namespace tp {
class Runtime;
}

namespace tetrapod {
// The game's own command-line options ("--chair N", "--touch-controls"),
// checked while parsing.
std::vector<tp::HostOption> gameOptions();
void registerGame(tp::Runtime& runtime);
}
