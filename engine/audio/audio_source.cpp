/*
 * Plays a clip for a scene object in one of two ways. With an audio system in the world, the
 * player registers on its first play() and from then on drives a mixer voice through a handle.
 * Without one, it keeps a local clock that update() moves on, so position and end of clip still
 * work. Most methods branch on attached_ to choose between the two.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/core/event_stream.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tp {

// A system destroyed first clears attached_ in its players, so this never calls into a dead one.
AudioSource::~AudioSource() {
    if (attached_) {
        attached_->stopVoice(voice_);
        attached_->detach(this);
    }
}

AudioSystem* AudioSource::system() const {
    if (attached_) return attached_;
    return gameObject().world().system<AudioSystem>();
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        Log::warning("cannot play a sound on the inactive object " + gameObject().path());
        return;
    }
    AudioSystem* sys = system();
    if (sys && !attached_) sys->attach(this);
    // The old voice is stopped before its handle is dropped, so a player has at most one voice
    // sounding.
    if (sys) sys->stopVoice(voice_);
    voice_ = {};
    paused_ = false;
    localPlaying_ = false;
    // The start position serves one play() only: after setTime(2) on a stopped player, the next
    // play() starts at 2 s and the one after at 0.
    double from = startAt_;
    startAt_ = 0;
    if (!clip || clip->frames() == 0) return;
    if (sys) {
        voice_ = sys->startVoice(clip, params(), from);
    } else {
        // Same rule as Mixer::start: a start at or past the end wraps to 0 when looping and
        // otherwise plays nothing.
        localPlaying_ = from < clip->length() || loop;
        localPos_ = from < clip->length() ? from : 0;
    }
    EventStream::emit("sound", {{"clip", clip->name()},
                                {"volume", volume},
                                {"pitch", pitch},
                                {"object", gameObject().path()}});
}

void AudioSource::stop() {
    if (attached_) attached_->stopVoice(voice_);
    voice_ = {};
    paused_ = false;
    localPlaying_ = false;
    localPos_ = 0;
}

void AudioSource::pause() {
    // Also covers a player that is already paused, since isPlaying() is false then.
    if (!isPlaying()) return;
    paused_ = true;
    if (attached_) attached_->pauseVoice(voice_, true);
}

void AudioSource::unPause() {
    if (!paused_) return;
    paused_ = false;
    if (attached_) attached_->pauseVoice(voice_, false);
}

bool AudioSource::isPlaying() const {
    if (paused_) return false;
    if (attached_) return attached_->voiceActive(voice_);
    return localPlaying_;
}

float AudioSource::time() const {
    if (attached_) {
        // Negative means the voice is not playing; the position the next play() will use is
        // reported instead.
        double p = attached_->voicePosition(voice_);
        return p < 0 ? float(startAt_) : float(p);
    }
    return float(localPlaying_ || paused_ ? localPos_ : startAt_);
}

void AudioSource::setTime(float seconds) {
    if (!std::isfinite(seconds)) return;
    double s = std::clamp(double(seconds), 0.0, double(length()));
    // A paused voice still counts as active, so it is moved in place; only a player with nothing
    // under way stores the position for the next play().
    if (attached_ && attached_->voiceActive(voice_) ) {
        attached_->seekVoice(voice_, s);
    } else if (!attached_ && localPlaying_) {
        localPos_ = s;
        if (localPos_ >= length() && !loop) localPlaying_ = false;
    } else {
        startAt_ = s;
    }
}

void AudioSource::advanceLocal(double seconds) {
    if (!localPlaying_ || paused_ || !clip) return;
    // The same pitch limits as Mixer::applyParams, so both clocks run at the same speed.
    double p = std::isfinite(pitch) ? std::clamp(double(pitch), 0.0, 16.0) : 1.0;
    localPos_ += seconds * p;
    double len = clip->length();
    if (localPos_ < len) return;
    if (loop && len > 0) {
        // Keeps the overshoot: in a 2 s loop, 1.9 s plus 0.2 s lands at 0.1 s.
        localPos_ = std::fmod(localPos_, len);
    } else {
        localPlaying_ = false;
        localPos_ = 0;
    }
}

void AudioSource::update() {
    // A world without an audio system still keeps the sound's clock.
    if (attached_ || !localPlaying_) return;
    World& w = gameObject().world();
    if (!w.system<AudioSystem>()) advanceLocal(w.time().unscaledDeltaTime);
}

void AudioSource::onDisable() { stop(); }

// Time is written through setTime(), so it gets the same clamping; volume and pitch are plain
// fields, limited only where they are used.
void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
    t.field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .property<bool>("isPlaying", [](const AudioSource& s) { return s.isPlaying(); }, nullptr)
        .property<float>("time", [](const AudioSource& s) { return s.time(); },
                         [](AudioSource& s, float v) { s.setTime(v); })
        .property<float>("length", [](const AudioSource& s) { return s.length(); }, nullptr)
        .property<std::string>("clip", [](const AudioSource& s) { return s.clip ? s.clip->name() : std::string(); },
                               nullptr)
        .method("play", &AudioSource::play)
        .method("stop", &AudioSource::stop)
        .method("pause", &AudioSource::pause)
        .method("unPause", &AudioSource::unPause);
}

}  // namespace tp
