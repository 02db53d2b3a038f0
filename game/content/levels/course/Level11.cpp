#include "game/content/levels/course/CourseLevels.h"

namespace tetrapod {

// Not laid out yet: the flat strip keeps the level chain whole.
LevelRow courseLevel11() { return flatStripLevel("Level11"); }

}  // namespace tetrapod
