#pragma once
// Dresses a built chair in its look (ChairLooks.h): finds the seat, the leg
// segments and the extra parts by name, merges each one's pieces into one mesh
// per material and hangs each mesh on a child object with a renderer. A world
// makes the meshes once per chair type and size, so chairs of one type share
// them and draw as one instanced batch per mesh.

#include "engine/core/game_object.h"

namespace tetrapod {

struct ChairRig;

// `chair` is the object buildChair filled from `rig`.
void buildChairLook(tp::GameObject& chair, const ChairRig& rig);

}  // namespace tetrapod
