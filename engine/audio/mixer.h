#pragma once
// The software mixer: a fixed pool of voices, each playing one clip with its
// own volume, pitch (linear resampling) and loop flag, summed into stereo float
// output at 48 kHz with a master volume and a peak limiter. A voice of a
// streamed clip reads its own cursor and waits (silent, not advancing) while
// the frames it needs are not rendered yet. Not thread-safe by itself: the
// audio system serialises access (the device's lock).

#include <array>
#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.h"

namespace tp {

struct VoiceId {
    int index = -1;
    uint32_t generation = 0;
    bool valid() const { return index >= 0; }
};

struct VoiceParams {
    float volume = 1;
    float pitch = 1;
    bool loop = false;
};

class Mixer {
public:
    static constexpr int kOutputRate = 48000;
    static constexpr int kMaxVoices = 64;

    // Starts `clip` at `startSeconds` into it. Steals the oldest one-shot voice
    // when every voice is busy; returns an invalid id when nothing can be taken.
    VoiceId start(ClipPtr clip, const VoiceParams& p, double startSeconds = 0);
    void stop(VoiceId v);
    void setPaused(VoiceId v, bool paused);
    void setParams(VoiceId v, const VoiceParams& p);
    void seek(VoiceId v, double seconds);

    // Whether the voice still plays (paused voices count); false once it ended or was stolen.
    bool active(VoiceId v) const;
    // Position in the clip, in seconds; -1 for a voice that is no longer active.
    double position(VoiceId v) const;

    // Mixes `frames` stereo frames (interleaved L, R) into `out`, advancing every voice.
    void mix(float* out, int frames);
    // Advances every voice by `frames` output frames without producing sound (no device).
    void advance(int64_t frames);

    // Drops the clip references of voices that ended (call from the main thread,
    // so clip memory is never released on the audio thread).
    void collect();

    // Offline mixing (no device) waits for a streamed voice's frames instead
    // of leaving it silent until they are rendered.
    void setWaitForStreams(bool w) { waitForStreams_ = w; }

    void setMasterVolume(float v);
    float masterVolume() const { return master_; }
    void setMuted(bool m) { muted_ = m; }
    bool muted() const { return muted_; }
    int activeVoices() const;

private:
    enum class State : uint8_t { Free, Playing, Ended };
    struct Voice {
        ClipPtr clip;
        std::unique_ptr<StreamCursor> stream;  // streamed clips only
        uint64_t lap = 0;  // passes through a looping streamed clip so far
        double pos = 0;    // in clip frames
        double step = 1;  // clip frames per output frame
        float volume = 1;
        bool loop = false;
        bool paused = false;
        State state = State::Free;
        uint32_t generation = 0;
        uint64_t serial = 0;
    };
    Voice* lookup(VoiceId v);
    const Voice* lookup(VoiceId v) const;
    static void applyParams(Voice& v, const VoiceParams& p);
    // Moves the voice on by `frames`; returns false when it ended.
    static bool step(Voice& v, double frames);
    static void mixMemory(Voice& v, float* acc, int n);
    void mixStream(Voice& v, float* acc, int n) const;
    // Points a voice's stream at its position.
    static void seekStream(Voice& v);

    std::array<Voice, kMaxVoices> voices_{};
    uint64_t serial_ = 0;
    float master_ = 1;
    bool muted_ = false;
    bool waitForStreams_ = false;
    float limiterGain_ = 1;
};

}  // namespace tp
