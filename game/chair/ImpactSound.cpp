/*
 * Turns contact events into knocks whose volume follows the speed of the parent rigid body. The
 * flag isbottom is the gate: a contact passes when it is set, playing clears it, and a delayed
 * call to doublecancel sets it again. Finished players are cleared separately through
 * checkendedSource.
 */
#include "game/chair/ImpactSound.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "game/menu/PlayerDataControl.h"

namespace tetrapod {

// The speed ratio is held between 0 and 1, and a fullSpeed of zero or less counts as full speed,
// which avoids the division. With speed 0.4, fullSpeed 0.8 and soundvolume 80 the result is 0.5 *
// 80 / 100 = 0.4.
float ImpactSound::impactVolume(float speed, float fullSpeed, float soundvolume) {
    float factor = fullSpeed > 0 ? std::min(speed / fullSpeed, 1.0f) : 1.0f;
    return std::max(factor, 0.0f) * soundvolume / 100.0f;
}

// Without a rigid body on the object or its parents the speed counts as 0: the knock is played at
// volume 0 but still closes the gate.
void ImpactSound::onContactBegin(const tp::Contact&) {
    if (!isbottom) return;
    auto* body = gameObject().getComponentInParent<tp::RigidBody>();
    playsound(body ? body->velocity().length() : 0.0f);
}

// Does not test isbottom itself, so a direct call plays even during the quiet time and schedules
// another reopening.
void ImpactSound::playsound(float force) {
    isbottom = false;
    float volume = impactVolume(force, fullVolumeSpeed(), PlayerDataControl::playerdata.usersetting.soundvolume);
    audioSources.play(*this, clip, volume);
    ++played_;
    invoke("doublecancel", 0.1f, [this] { doublecancel(); });
}

// Removes at most one finished player per call, so several finished ones need several calls.
void ImpactSound::checkendedSource() { audioSources.removeOneFinished(gameObject().world()); }

}  // namespace tetrapod
