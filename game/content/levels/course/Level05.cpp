#include "game/content/levels/course/CourseLevels.h"

namespace tetrapod {

// Not laid out yet: the flat strip keeps the level chain whole.
LevelRow courseLevel5() { return flatStripLevel("Level5"); }

}  // namespace tetrapod
