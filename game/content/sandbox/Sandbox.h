#pragma once
// "Sandbox": a walled yard with marked challenges (its row in the level
// table), one chair of a chosen type to drive through the real action set,
// and an interface of key help that follows the live bindings, a speed and
// distance read-out, the challenges' labels and a reset key.

#include <string>
#include <vector>

#include "engine/core/handle.h"

namespace tp {
class World;
class GameObject;
class Console;
}  // namespace tp

namespace tetrapod {

struct LevelRow;
class MC_Control;

// The scene's chair, its seat and its controller for the interface's
// per-frame readers: looked up by name only when the last chair is gone (a
// respawn destroys it at once), not every frame.
class SandboxChair {
public:
    tp::GameObject* chair(tp::World& world);
    tp::GameObject* seat(tp::World& world);
    MC_Control* controller(tp::World& world);

private:
    void refresh(tp::World& world);
    tp::Ref<tp::GameObject> chair_, seat_;
    tp::Ref<MC_Control> controller_;
};

class Sandbox {
public:
    // The chair type the scene spawns (0-7).
    static inline int chairType = 0;
    static constexpr const char* kSceneName = "Sandbox";
    static constexpr const char* kChairName = "SandboxChair";

    // Registers the scene and the console commands `chair N` (respawns the
    // chair as type N) and `reset` (respawns it as it is).
    static void install(tp::World& world, tp::Console& console);
    static void build(tp::World& world);
    // The scene's row of the level table.
    static const LevelRow& level();
    // Replaces the scene's chair by one of type `type` at the start; null when
    // `type` is out of range (nothing changes then).
    static tp::GameObject* respawn(tp::World& world, int type);
    // A fresh chair of the current type at the start; `by` ("key", "console")
    // goes into the event stream's {"event":"chair_reset"} line.
    static tp::GameObject* reset(tp::World& world, const char* by);
    // The scene's chair, or null.
    static tp::GameObject* chair(tp::World& world);
    // Reads "--chair N" from the game's command-line options; false (and an
    // error text) when N is missing or not a chair type.
    static bool parseOptions(const std::vector<std::string>& extra, std::string& error);
};

}  // namespace tetrapod
