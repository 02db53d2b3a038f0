#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/console/console.h"
#include "engine/console/console_args.h"
#include "engine/core/log.h"

namespace tp {

// Holds the device lock (if a device is open) so the callback thread never
// mixes while the main thread changes voices. Held only for a few field writes.
class AudioSystem::Lock {
public:
    explicit Lock(const AudioSystem& s) : dev_(s.device_) {
        if (dev_) SDL_LockAudioDevice(dev_);
    }
    ~Lock() {
        if (dev_) SDL_UnlockAudioDevice(dev_);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    SDL_AudioDeviceID dev_;
};

namespace {

// Without any sound card (/dev/snd absent) SDL's ALSA backend, and sndio
// (which falls back to ALSA), fail after printing library noise on stderr.
// Leave them out of the drivers SDL tries then; sound servers (PulseAudio,
// PipeWire) stay in the list, and a driver named in the
// environment (SDL_AUDIODRIVER) always wins over this default.
void skipAlsaWithoutSoundCard() {
    if (::access("/dev/snd", F_OK) == 0) return;
    std::string list;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        std::string d = SDL_GetAudioDriver(i);
        // disk and dummy are never picked unasked; alsa and sndio would only complain.
        if (d == "alsa" || d == "sndio" || d == "disk" || d == "dummy") continue;
        list += (list.empty() ? "" : ",") + d;
    }
    // An empty list would mean "try every driver"; a name that matches none
    // makes SDL fail quietly instead, and the game runs muted.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, list.empty() ? "none" : list.c_str(), SDL_HINT_DEFAULT);
}

}  // namespace

AudioSystem::AudioSystem(bool headless) {
    if (headless) return;
    skipAlsaWithoutSoundCard();
    int initRc = SDL_InitSubSystem(SDL_INIT_AUDIO);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (initRc != 0) {
        Log::warning(std::string("no audio (") + SDL_GetError() + "): running muted");
        return;
    }
    ownsSubsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = Mixer::kOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioSystem::callback;
    want.userdata = this;
    // No changes allowed: SDL converts to whatever the hardware takes.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        Log::warning(std::string("no sound device (") + SDL_GetError() + "): running muted");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem_ = false;
        return;
    }
    device_ = dev;
    const char* drv = SDL_GetCurrentAudioDriver();
    driver_ = drv ? drv : "unknown";
    SDL_PauseAudioDevice(device_, 0);
}

AudioSystem::~AudioSystem() {
    closeDevice();
    for (AudioSource* s : sources_) s->attached_ = nullptr;
}

void AudioSystem::closeDevice() {
    if (device_) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        driver_.clear();
    }
    if (ownsSubsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem_ = false;
    }
}

void AudioSystem::callback(void* self, unsigned char* stream, int len) {
    auto* sys = static_cast<AudioSystem*>(self);
    sys->mixer_.mix(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

void AudioSystem::setMasterVolume(float v) {
    Lock l(*this);
    mixer_.setMasterVolume(v);
}
float AudioSystem::masterVolume() const { return mixer_.masterVolume(); }
void AudioSystem::setMuted(bool m) {
    Lock l(*this);
    mixer_.setMuted(m);
}
bool AudioSystem::muted() const { return mixer_.muted(); }
int AudioSystem::activeVoices() const {
    Lock l(*this);
    return mixer_.activeVoices();
}

std::vector<float> AudioSystem::renderOffline(double seconds) {
    if (device_ || !(seconds > 0)) return {};
    int frames = int(std::lround(seconds * Mixer::kOutputRate));
    std::vector<float> out(size_t(frames) * 2);
    // Offline there is no deadline: streamed sounds are waited for, so the
    // result is what a device would have played.
    mixer_.setWaitForStreams(true);
    mixer_.mix(out.data(), frames);
    mixer_.setWaitForStreams(false);
    return out;
}

void AudioSystem::frameStart(World& w) {
    if (device_ && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
        // The device went away (unplugged): carry on muted so sounds still end.
        Log::warning("sound device lost: running muted");
        closeDevice();
    }
    if (device_) return;
    // No device: the voices move on by the real frame time, so sounds end on time.
    double frames = double(w.time().unscaledDeltaTime) * Mixer::kOutputRate + carry_;
    int64_t whole = int64_t(std::floor(frames));
    carry_ = frames - double(whole);
    mixer_.advance(whole);
}

void AudioSystem::afterUpdate(World&) {
    Lock l(*this);
    for (AudioSource* s : sources_)
        if (s->voice_.valid()) mixer_.setParams(s->voice_, s->params());
    mixer_.collect();
}

VoiceId AudioSystem::startVoice(ClipPtr clip, const VoiceParams& p, double startSeconds) {
    Lock l(*this);
    return mixer_.start(std::move(clip), p, startSeconds);
}
void AudioSystem::stopVoice(VoiceId v) {
    if (!v.valid()) return;
    Lock l(*this);
    mixer_.stop(v);
}
void AudioSystem::pauseVoice(VoiceId v, bool paused) {
    if (!v.valid()) return;
    Lock l(*this);
    mixer_.setPaused(v, paused);
}
void AudioSystem::seekVoice(VoiceId v, double seconds) {
    if (!v.valid()) return;
    Lock l(*this);
    mixer_.seek(v, seconds);
}
bool AudioSystem::voiceActive(VoiceId v) const {
    if (!v.valid()) return false;
    Lock l(*this);
    return mixer_.active(v);
}
double AudioSystem::voicePosition(VoiceId v) const {
    if (!v.valid()) return -1;
    Lock l(*this);
    return mixer_.position(v);
}

void AudioSystem::attach(AudioSource* s) {
    sources_.push_back(s);
    s->attached_ = this;
}
void AudioSystem::detach(AudioSource* s) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end());
    s->attached_ = nullptr;
}

AudioSystem* installAudio(World& world, Console& console, bool headless) {
    if (auto* existing = world.system<AudioSystem>()) return existing;
    AudioSystem* sys = world.addSystem(std::make_unique<AudioSystem>(headless));
    console.registerCommand("audio-info", "audio-info", "voices playing, sound device and driver",
                            [sys, &console](const Console::Args& a) {
                                if (auto e = expectNoArguments("audio-info", a); !e.empty()) return e;
                                console.reply("voices " + std::to_string(sys->activeVoices()) + "/" +
                                              std::to_string(Mixer::kMaxVoices) + " device " +
                                              (sys->hasDevice() ? "open" : "none") + " driver " +
                                              (sys->hasDevice() ? sys->driver() : std::string("none")) +
                                              " muted " + (sys->muted() ? "on" : "off"));
                                return std::string();
                            });
    console.registerCommand("audio-mute", "audio-mute on|off", "silences or restores all sound output",
                            [sys, &console](const Console::Args& a) {
                                if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) return std::string("usage");
                                sys->setMuted(a[0] == "on");
                                console.reply("audio muted " + a[0]);
                                return std::string();
                            });
    return sys;
}

}  // namespace tp
