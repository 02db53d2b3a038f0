#include "game/content/levels/course/CourseLevels.h"

namespace tetrapod {

// Not laid out yet: the flat strip keeps the level chain whole.
LevelRow courseLevel0() { return flatStripLevel("Level0"); }

}  // namespace tetrapod
