#pragma once
// The course's on-screen controls as scene data: the layer "GameUI" under
// the canvas with the forward and backward leg pads (left legs under the
// left thumb, right legs under the right, front above back), the two
// ability buttons, the pad switch, the save-point and next-level buttons and
// the menu button, and the MobileUIContorller that drives them.

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace tetrapod {

class LevelControl;
class MobileUIContorller;

MobileUIContorller& buildTouchControls(tp::World& world, tp::GameObject& canvas, LevelControl& lc);

}  // namespace tetrapod
