#include "game/content/levels/course/CourseLevels.h"

namespace tetrapod {

// Not laid out yet: the flat strip keeps the level chain whole.
LevelRow courseLevel7() { return flatStripLevel("Level7"); }

}  // namespace tetrapod
