#pragma once
// Short-lived sound players: each sound plays on a player of its own, added
// to the owner's object, so sounds overlap. After each sound a clean-up is
// scheduled on the owner, `margin` seconds past the clip's end on the chosen
// clock; each clean-up removes the oldest player that has stopped. Keep one
// as a member of the owning component: the owner's delayed calls end with it.

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace tp {

class AudioSource;
class World;

class OneShotPlayers {
public:
    struct Cleanup {
        float margin = 0.05f;               // seconds after the clip's length
        TimeKind clock = TimeKind::Scaled;  // scaled clean-ups wait while the game is paused
        // Scaled clean-ups are scheduled as a named delayed call (so the owner
        // can cancel or query them by this name); real-time ones as waits.
        std::string callName = "removeFinishedSound";
    };

    OneShotPlayers() = default;
    explicit OneShotPlayers(Cleanup c) : cleanup_(std::move(c)) {}

    // Plays `clip` once on a new player on the owner's object and returns it;
    // without a clip nothing plays and null is returned.
    AudioSource* play(Component& owner, ClipPtr clip, float volume = 1, float pitch = 1);
    // Removes the oldest player that is no longer playing (at most one).
    void removeOneFinished(World& world);

    // The live players, oldest first.
    const std::vector<Ref<AudioSource>>& players() const { return players_; }
    size_t size() const { return players_.size(); }
    bool empty() const { return players_.empty(); }
    const Ref<AudioSource>& operator[](size_t i) const { return players_[i]; }
    auto begin() const { return players_.begin(); }
    auto end() const { return players_.end(); }
    // Forgets the players without removing them.
    void clear() { players_.clear(); }

private:
    Cleanup cleanup_;
    std::vector<Ref<AudioSource>> players_;
};

}  // namespace tp
