#pragma once
// A sound player on a scene object. Set `clip`, `volume` (0..1), `pitch`
// (playback speed: 2 plays an octave up in half the time) and `loop`, then
// play(). Changes to volume and pitch reach a playing sound within the frame.
// Playback time runs on real time; with no sound device the sound is silent but
// its time still advances, so isPlaying() turns false at the clip's end.

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace tp {

class AudioSystem;

class AudioSource : public Component {
public:
    ClipPtr clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;

    ~AudioSource() override;

    // Starts the clip from the beginning (restarts a playing one). Emits the
    // "sound" event. Without a clip nothing plays.
    void play();
    void stop();
    void pause();
    void unPause();
    bool isPlaying() const;  // started, not stopped and not at its end (false while paused)
    bool isPaused() const { return paused_; }

    // Playback position in the clip, in seconds.
    float time() const;
    void setTime(float seconds);
    // The clip's length in seconds (0 without a clip).
    float length() const { return clip ? clip->length() : 0.0f; }

    void update() override;
    void onDisable() override;

    static void reflect(TypeBuilder<AudioSource>& t);

private:
    friend class AudioSystem;
    AudioSystem* system() const;
    VoiceParams params() const { return {volume, pitch, loop}; }
    // The clock used when the world has no audio system.
    void advanceLocal(double seconds);

    AudioSystem* attached_ = nullptr;  // the system this player registered with
    VoiceId voice_;
    bool paused_ = false;
    double startAt_ = 0;  // where the next play() starts (setTime while stopped)
    // Local clock (no audio system): playing flag and position in seconds.
    bool localPlaying_ = false;
    double localPos_ = 0;
};

}  // namespace tp
