#pragma once
// The knock the chair parts and balls make on impact.

#include <memory>

namespace tp {
class AudioClip;
}

namespace tetrapod {

std::shared_ptr<const tp::AudioClip> chairKnockClip();
std::shared_ptr<const tp::AudioClip> stoneKnockClip();

}  // namespace tetrapod
