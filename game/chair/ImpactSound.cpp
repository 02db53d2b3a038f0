#include "game/chair/ImpactSound.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "game/menu/PlayerDataControl.h"

namespace tetrapod {

float ImpactSound::impactVolume(float speed, float fullSpeed, float soundvolume) {
    float factor = fullSpeed > 0 ? std::min(speed / fullSpeed, 1.0f) : 1.0f;
    return std::max(factor, 0.0f) * soundvolume / 100.0f;
}

void ImpactSound::onContactBegin(const tp::Contact&) {
    if (!isbottom) return;
    auto* body = gameObject().getComponentInParent<tp::RigidBody>();
    playsound(body ? body->velocity().length() : 0.0f);
}

void ImpactSound::playsound(float force) {
    isbottom = false;
    float volume = impactVolume(force, fullVolumeSpeed(), PlayerDataControl::playerdata.usersetting.soundvolume);
    auto* src = gameObject().addComponent<tp::AudioSource>();
    src->clip = clip;
    src->volume = volume;
    src->play();
    audioSources.push_back(src);
    ++played_;
    float length = clip ? clip->length() : 0.0f;
    invoke("checkendedSource", length + 0.05f, [this] { checkendedSource(); });
    invoke("doublecancel", 0.1f, [this] { doublecancel(); });
}

void ImpactSound::checkendedSource() {
    for (auto it = audioSources.begin(); it != audioSources.end(); ++it) {
        tp::AudioSource* src = it->get();
        if (src && src->isPlaying()) continue;
        audioSources.erase(it);
        if (src) gameObject().world().destroy(src);
        return;
    }
}

}  // namespace tetrapod
