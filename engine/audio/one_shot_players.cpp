/*
 * Plays each clip on an AudioSource added to the owner's object and schedules a delayed removal on
 * that owner; the removal searches from the oldest entry, so it need not take the player that
 * scheduled it.
 */
#include "engine/audio/one_shot_players.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace tp {

AudioSource* OneShotPlayers::play(Component& owner, ClipPtr clip, float volume, float pitch) {
    if (!clip) return nullptr;
    // Read the length now: the std::move below leaves `clip` empty.
    const float delay = clip->length() + cleanup_.margin;
    auto* src = owner.gameObject().addComponent<AudioSource>();
    src->clip = std::move(clip);
    src->volume = volume;
    src->pitch = pitch;
    src->play();
    players_.push_back(src);
    Component* o = &owner;
    auto cleanup = [this, o] { removeOneFinished(o->gameObject().world()); };
    if (cleanup_.clock == TimeKind::Scaled) owner.invoke(cleanup_.callName, delay, cleanup);
    else owner.wait(delay, cleanup, TimeKind::Real);
    return src;
}

void OneShotPlayers::removeOneFinished(World& world) {
    for (auto it = players_.begin(); it != players_.end(); ++it) {
        AudioSource* src = it->get();
        if (src && src->isPlaying()) continue;
        // The erase invalidates `it`, so the loop has to return afterwards.
        players_.erase(it);
        if (src) world.destroy(src);
        return;
    }
}

}  // namespace tp
