#pragma once
// The engine's audio module: one mixer per world, fed to the SDL2 audio device
// (its callback thread mixes under the device lock) or, with no device or when
// headless, advanced silently by the real frame time. Sound players register
// here; their state lives on the main thread and is pushed to the mixer once
// per frame.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/core/world.h"

namespace tp {

class AudioSource;
class Console;

class AudioSystem : public System {
public:
    // Headless: never opens a device. Otherwise tries the default device and
    // runs muted (logging why) if there is none.
    explicit AudioSystem(bool headless);
    ~AudioSystem() override;

    bool hasDevice() const { return device_ != 0; }
    // The SDL audio driver in use ("" when no device is open).
    const std::string& driver() const { return driver_; }

    void setMasterVolume(float v);
    float masterVolume() const;
    void setMuted(bool m);
    bool muted() const;
    int activeVoices() const;

    // Mixes `seconds` of output from the voices now playing into a stereo
    // buffer (interleaved, 48 kHz), advancing them. Only without a device.
    std::vector<float> renderOffline(double seconds);

    // Closes the device, if open (the voices keep advancing silently).
    void closeDevice();

    void frameStart(World& w) override;
    void afterUpdate(World& w) override;

    // Used by AudioSource.
    VoiceId startVoice(ClipPtr clip, const VoiceParams& p, double startSeconds = 0);
    void stopVoice(VoiceId v);
    void pauseVoice(VoiceId v, bool paused);
    void seekVoice(VoiceId v, double seconds);
    bool voiceActive(VoiceId v) const;
    double voicePosition(VoiceId v) const;
    void attach(AudioSource* s);
    void detach(AudioSource* s);

private:
    class Lock;
    static void callback(void* self, unsigned char* stream, int len);

    Mixer mixer_;
    unsigned device_ = 0;
    bool ownsSubsystem_ = false;
    double carry_ = 0;  // fraction of an output frame not yet advanced
    std::string driver_;
    std::vector<AudioSource*> sources_;
};

// Adds the audio system to the world and its console commands
// (audio-info, audio-mute on|off).
AudioSystem* installAudio(World& world, Console& console, bool headless);

}  // namespace tp
