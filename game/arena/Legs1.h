#pragma once
// A leg (or the seat) of a single-player chair: knocks on impact, links the part
// back to its chair body and can put the part back into its rest pose.

#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "game/chair/ImpactSound.h"

namespace tetrapod {

class ChairData;

class Legs1 : public ImpactSound {
public:
    tp::Ref<tetrapod::ChairData> ChairData;  // scene: the chair body of this leg
    tp::Vec3 originLocalPos;
    tp::Quat originRotation;

    void start() override;
    // Local position and rotation back to how they were before the first frame.
    void resetPos();

    static void reflect(tp::TypeBuilder<Legs1>& t);
};

}  // namespace tetrapod
