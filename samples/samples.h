#pragma once
// The sample scenes built from the engine alone: "Demo" (console and frame
// loop) and "Showcase" (renderer, widgets, sound) and
// "NetDemo" (replicated objects and physics snapshots). They live outside the
// engine so the engine modules carry no scenes; a program that wants them
// registers them with its world.

namespace tp {

class World;

void registerSamples(World& world);

}  // namespace tp
