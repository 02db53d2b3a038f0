#pragma once
// The one persistent music and effect player. It plays the music tracks in
// random order with a 2.5 s real-time gap between them (the gap runs while the
// game is paused too) and plays the named interface sounds, each on a sound
// player of its own so that effects overlap; finished players are removed.
// A second copy brought along by a later scene removes itself.

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/one_shot_players.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"

namespace tp {
class AudioClip;
class AudioSource;
}  // namespace tp

namespace tetrapod {

class BGMControl : public tp::Component {
public:
    using Clip = std::shared_ptr<const tp::AudioClip>;

    // The live player; null until one is created and after it is gone.
    static inline BGMControl* Instance = nullptr;

    std::vector<Clip> BGMs;    // scene: the music tracks
    std::vector<Clip> sounds;  // scene: the effect clips in the order of effectNames()
    tp::Ref<tp::AudioSource> AS;                       // the music player
    // Live effect players, oldest first. Effects play on real time, so their
    // clean-up (0.1 s after each clip) runs on real time too: effects played
    // while the game is paused are removed all the same.
    tp::OneShotPlayers audioSources{{0.1f, tp::TimeKind::Real, ""}};
    float volumeratio = 1;            // fade factor of the music, 1 when not fading
    float shiftpitch = 1.4983071f;    // seven semitones up
    bool pitched = false;             // the next "low" plays at shiftpitch
    float delay = 2.5f;               // real seconds left before the next track
    int nextmusic = 0;                // the track to play next

    // Effect names by position in `sounds`.
    static const std::vector<std::string>& effectNames();
    // Position of an effect name in `sounds`, or -1 for a name not in the table.
    static int effectIndex(const std::string& name);

    ~BGMControl() override;
    void awake() override;
    void start() override;
    void update() override;

    // Plays effect `name` once; an unknown name plays nothing.
    void playsound(const std::string& name);
    // Music volume from the settings (not while a fade is under way).
    void setvolume();
    // The next "low" sound plays raised.
    void setpitch() { pitched = true; }
    // Fades the current track out and starts track `id` 12 s (scaled time) later.
    void SetBGMs(int id);
    // A track rendered after the player started (its BGMs entry was empty):
    // when it is the one waiting to play, it starts now.
    void trackArrived(int index);

    bool fading() const { return fading_; }
    // Whether this is the registered player (false for a copy that removes itself).
    bool isInstance() const { return Instance == this; }

    static void reflect(tp::TypeBuilder<BGMControl>& t);

private:
    void randomMusic();
    void playMusic();
    float musicVolume() const;

    bool fading_ = false;
    bool warnedNoTracks_ = false;
    // The shuffle's own draws, seeded once from the world's random source
    // when the player starts: tracks that arrive late change when it draws,
    // and that must not move anybody else's draws.
    std::mt19937_64 shuffle_;
};

}  // namespace tetrapod
