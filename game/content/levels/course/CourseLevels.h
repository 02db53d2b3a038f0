#pragma once
// The twelve levels of the single-player course, one file each
// (LevelNN.cpp), in play order. The level table lists them after the
// Sandbox; their rows are named "Level0" to "Level11".

#include "game/content/levels/LevelTable.h"

namespace tetrapod {

LevelRow courseLevel0();
LevelRow courseLevel1();
LevelRow courseLevel2();
LevelRow courseLevel3();
LevelRow courseLevel4();
LevelRow courseLevel5();
LevelRow courseLevel6();
LevelRow courseLevel7();
LevelRow courseLevel8();
LevelRow courseLevel9();
LevelRow courseLevel10();
LevelRow courseLevel11();

}  // namespace tetrapod
