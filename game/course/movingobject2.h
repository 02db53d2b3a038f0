#pragma once
// Slides its object between `startpos` and `startpos + target` on the timed
// sweep of SweepMover. On a kinematic body the physics glides it there, so
// what stands on it rides along.

#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "game/course/SweepMover.h"

namespace tetrapod {

class movingobject2 : public SweepMover {
public:
    tp::Vec3 target;    // scene: offset of the far end from the start
    tp::Vec3 startpos;  // scene: the start position

    static void reflect(tp::TypeBuilder<movingobject2>& t);

protected:
    void apply() override;
};

}  // namespace tetrapod
