#pragma once
// A plain ball that knocks on impact.

#include "engine/core/reflection.h"
#include "game/chair/ImpactSound.h"

namespace tetrapod {

class StoneBallA : public ImpactSound {
public:
    static void reflect(tp::TypeBuilder<StoneBallA>& t);
};

}  // namespace tetrapod
