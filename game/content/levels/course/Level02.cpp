#include "game/content/levels/course/CourseLevels.h"

namespace tetrapod {

// Not laid out yet: the flat strip keeps the level chain whole.
LevelRow courseLevel2() { return flatStripLevel("Level2"); }

}  // namespace tetrapod
