#include "game/content/chairs/ChairSounds.h"

namespace tetrapod {

std::shared_ptr<const tp::AudioClip> chairKnockClip() { return nullptr; }
std::shared_ptr<const tp::AudioClip> stoneKnockClip() { return nullptr; }

}  // namespace tetrapod
