#pragma once
// Builds a chair object from its rig data (ChairRigs.h). The chair stands with
// its feet on y = 0 of its parent and faces +z.

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace tetrapod {

class ChairData;
class MC_Control;
struct ChairRig;

// Fills `root` with the chair of the rig: root / "Rig" / "Seat" (child 0 of
// child 0), the leg segments beside the seat, the foot points and "CamFollow".
void buildChair(tp::GameObject& root, const ChairRig& rig);
// Instantiates chair type `chairId` (0-7) as a new object named after its look,
// feet on the ground at `position`, facing `facing` about world up (degrees).
tp::GameObject* spawnChair(tp::World& world, int chairId, tp::Vec3 position, float facing = 0,
                           tp::GameObject* parent = nullptr);
// The seat of a chair object, and the controller on it (null for other objects).
tp::GameObject* chairSeat(const tp::GameObject& chair);
MC_Control* chairController(const tp::GameObject& chair);
// Fills a chair body's scene fields from the chair's parts: every leg link
// (seat and leg segments), the foot points, the follow point; and links every
// leg back to the body.
void linkChairBody(const tp::GameObject& chair, ChairData& body);
// Height of the hips above the feet at rest.
float chairHipHeight(const ChairRig& rig);

}  // namespace tetrapod
