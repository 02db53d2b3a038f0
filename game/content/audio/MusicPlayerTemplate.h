#pragma once
// The persistent music and effect player object: one root named "BGMControl"
// holding its music sound player and the BGMControl with its tracks and
// effect clips.

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace tp {
class AudioClip;
}

namespace tetrapod {

class BGMControl;

// Fills `root` with the music sound player and the controller, given the
// tracks and the effect clips (in BGMControl::effectNames() order).
BGMControl* buildMusicPlayer(tp::GameObject& root, std::vector<std::shared_ptr<const tp::AudioClip>> bgms,
                             std::vector<std::shared_ptr<const tp::AudioClip>> sounds);
// Instantiates the player with the game's own music and effects. Tracks the
// process has not rendered yet are rendered in the background (MusicLoader)
// and join the player as they finish. When a player already lives, the new
// copy removes itself at the end of the frame.
tp::GameObject* spawnMusicPlayer(tp::World& world);
// The same with the given clips (short clips keep checks fast).
tp::GameObject* spawnMusicPlayer(tp::World& world, std::vector<std::shared_ptr<const tp::AudioClip>> bgms,
                                 std::vector<std::shared_ptr<const tp::AudioClip>> sounds);

}  // namespace tetrapod
