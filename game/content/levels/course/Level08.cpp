#include "game/content/levels/course/CourseLevels.h"

namespace tetrapod {

// Not laid out yet: the flat strip keeps the level chain whole.
LevelRow courseLevel8() { return flatStripLevel("Level8"); }

}  // namespace tetrapod
