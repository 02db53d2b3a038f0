/*
 * Records the part's local pose at start and writes it back on request, so start() must run before
 * resetPos() for the stored pose to be meaningful.
 */
#include "game/arena/Legs1.h"

#include "engine/core/transform.h"
#include "game/course/ChairData.h"

namespace tetrapod {

void Legs1::start() {
    originLocalPos = transform().localPosition();
    originRotation = transform().localRotation();
}

void Legs1::resetPos() {
    // Scale is neither recorded nor restored.
    transform().setLocalPosition(originLocalPos);
    transform().setLocalRotation(originRotation);
}

void Legs1::reflect(tp::TypeBuilder<Legs1>& t) {
    t.name("Legs1")
        .field("originLocalPos", &Legs1::originLocalPos)
        .field("originRotation", &Legs1::originRotation)
        .method("resetPos", &Legs1::resetPos);
    reflectImpact(t);
}

}  // namespace tetrapod
