#pragma once
// "Levels": the single-player course. Every course row of the level table
// ("Level0", "Level1", ... as far as they go) is built side by side under a
// level object of its own; the level controller shows one at a time, spawns
// the chair at the shown level's start and runs the head-up display and the
// in-level menu.

#include <string>
#include <vector>

namespace tp {
class World;
class Console;
}  // namespace tp

namespace tetrapod {

struct LevelRow;

class CourseScene {
public:
    static constexpr const char* kSceneName = "Levels";
    static constexpr const char* kControllerName = "LevelControl";

    static void install(tp::World& world, tp::Console& console);
    static void build(tp::World& world);
    // The course's rows in level order: "Level<N>" for N from 0 while such a
    // row exists (at most twelve).
    static std::vector<const LevelRow*> rows();
    // Reads "--level N" from the game's command-line options into the level
    // the course starts at; false (and an error text) when N is missing or no
    // level of the course. A good "--chair N" (checked by the Sandbox's own
    // parser) becomes the chair the course starts with.
    static bool parseOptions(const std::vector<std::string>& extra, std::string& error);
    static bool parseLevel(const std::string& text, int& level);

private:
    static inline int firstChair_ = -1;  // "--chair N": the run's first chair
};

}  // namespace tetrapod
