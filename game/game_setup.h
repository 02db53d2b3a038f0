#pragma once
// Entry point of the game layer: registers its scenes, types and console
// commands with the runtime.

namespace tp {
class Runtime;
}

namespace tetrapod {
void registerGame(tp::Runtime& runtime);
}
