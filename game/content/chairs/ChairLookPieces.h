#pragma once
// The shapes of every look style, for one part of a chair at a time, sized
// from the chair's measured dimensions. Each part's pieces come back merged
// into one mesh per material role, in the part's own frame (a leg segment's
// origin is its joint, the seat's its centre, the base's its centre).

#include <array>

#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "game/content/chairs/ChairLooks.h"

namespace tetrapod {

// What the look is drawn to: the rig's sizes and those of the built parts.
struct ChairDims {
    tp::Vec3 seatHalf;
    float hipX = 0, hipZ = 0;  // the hips' offsets from the seat's (or the base's) centre
    float upper = 0, lower = 0, legRadius = 0;
    float backHeight = 0;      // the rig's backrest (0: none)
    // Wheeled chairs: the base's box, the gap from the seat's underside to the
    // base's top, and each wheel's radius and width.
    tp::Vec3 baseSize;
    float liftGap = 0;
    float wheelRadius = 0, wheelWidth = 0;
    tp::Vec3 boardSize;        // sliding boards' box (0 without boards)
};

enum class LookPart { Seat, UpperLeg, LowerLeg, Base, Wheel, Board };
constexpr int kLookPartCount = 6;

// The materials of ChairFinish, in its order.
enum LookRole { Frame, Cover, Legs, Trim };
constexpr int kLookRoleCount = 4;

using PartMeshes = std::array<tp::Mesh, kLookRoleCount>;

PartMeshes lookPieces(LookPart part, const ChairLook& look, const ChairDims& dims);

}  // namespace tetrapod
