/*
 * Passes both knock clips through from GameClips, so callers need only this small header.
 */
#include "game/content/chairs/ChairSounds.h"

#include "game/content/audio/GameClips.h"

namespace tetrapod {

std::shared_ptr<const tp::AudioClip> chairKnockClip() { return GameClips::legKnock(); }
std::shared_ptr<const tp::AudioClip> stoneKnockClip() { return GameClips::stoneKnock(); }

}  // namespace tetrapod
