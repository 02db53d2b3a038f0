/*
 * Runs background music as a small per-frame state machine and plays named effects beside it.
 * awake() claims the shared Instance, start() prepares the music source and draws the first track,
 * and update() then advances a fade or counts down the gap before the next draw. SetBGMs()
 * interrupts that cycle with a fade and a delayed playMusic(), the one place where a track is
 * started. Volumes come from the player record as percentages, so that record must be loaded
 * before start().
 */
#include "game/menu/BGMControl.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/menu/PlayerDataControl.h"

namespace tetrapod {

namespace {
constexpr float kGap = 2.5f;        // real seconds between two tracks
constexpr float kFadeTime = 10.0f;  // real seconds of a full fade-out
constexpr float kSetBGMsWait = 12.0f;

// A volume in percent from the record as a player volume; a damaged record
// must not drive the player out of 0..1.
float percent(float v) {
    // Tested before the clamp because std::clamp hands a NaN straight through. Otherwise 80 gives
    // 0.8, 150 gives 1 and -5 gives 0.
    if (!std::isfinite(v)) return 0;
    return std::clamp(v / 100.0f, 0.0f, 1.0f);
}
}  // namespace

const std::vector<std::string>& BGMControl::effectNames() {
    // The order is a contract with `sounds`, and playsound() also relies on "low" being at index 0
    // for the raised pitch. Add new names at the end.
    static const std::vector<std::string> names{"low", "high", "good thing", "bad thing", "end", "ready"};
    return names;
}

int BGMControl::effectIndex(const std::string& name) {
    const auto& names = effectNames();
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : int(it - names.begin());
}

BGMControl::~BGMControl() {
    // A surplus copy is destroyed while the first player lives on, so only the registered player
    // may clear the pointer and the volume callback.
    if (Instance == this) {
        Instance = nullptr;
        PlayerDataControl::musicVolumeChanged = nullptr;
    }
}

void BGMControl::awake() {
    if (Instance && Instance != this) {
        // The first player keeps playing; this copy goes at the end of the frame.
        gameObject().world().destroy(&gameObject());
        // Nothing has been registered yet at this point. If start() or update() still runs on this
        // copy before it goes, isInstance() turns it away.
        return;
    }
    Instance = this;
    gameObject().world().dontDestroyOnLoad(&gameObject());
    audioSources.clear();
    // The callback captures nothing and looks Instance up when called, so it holds no pointer to a
    // player that may be gone.
    PlayerDataControl::musicVolumeChanged = [] {
        if (Instance) Instance->setvolume();
    };
}

void BGMControl::start() {
    if (!isInstance()) return;
    AS = gameObject().getComponent<tp::AudioSource>();
    if (!AS) AS = gameObject().addComponent<tp::AudioSource>();
    volumeratio = 1;
    // Seven of twelve equal steps in an octave: 2^(7/12) is about 1.4983.
    shiftpitch = 1.4983071f;
    delay = kGap;
    shuffle_.seed(tp::Random::engine()());
    randomMusic();
}

float BGMControl::musicVolume() const {
    return percent(PlayerDataControl::playerdata.usersetting.musicvolume);
}

void BGMControl::randomMusic() {
    if (BGMs.empty()) {
        if (!warnedNoTracks_) tp::Log::warning("BGMControl: no music tracks; playing effects only");
        warnedNoTracks_ = true;
        return;
    }
    // Both bounds are inclusive, hence size - 1: three tracks give 0, 1 or 2. The same track may
    // be drawn twice running.
    nextmusic = int(std::uniform_int_distribution<int>(0, int(BGMs.size()) - 1)(shuffle_));
    playMusic();
}

void BGMControl::trackArrived(int index) {
    tp::AudioSource* as = AS.get();
    // A late clip must not cut into a playing track. During a fade it must not start early either,
    // since SetBGMs() has already scheduled that start.
    if (!isInstance() || index != nextmusic || !as || as->isPlaying() || fading_) return;
    playMusic();
}

void BGMControl::playMusic() {
    // Back to exactly 1, which both ends a fade and lets setvolume() work again.
    volumeratio = 1;
    fading_ = false;
    tp::AudioSource* as = AS.get();
    if (!as || nextmusic < 0 || size_t(nextmusic) >= BGMs.size()) return;
    as->clip = BGMs[size_t(nextmusic)];
    as->volume = musicVolume();
    as->play();
}

void BGMControl::update() {
    if (!isInstance()) return;
    tp::AudioSource* as = AS.get();
    float real = gameObject().world().time().unscaledDeltaTime;
    if (fading_ && as) {
        volumeratio -= real / kFadeTime;
        // The fade is linear: 4 s in, the ratio is 0.6, so a music volume of 0.5 plays at 0.3. The
        // last step can overshoot below zero, hence the max.
        as->volume = std::max(volumeratio, 0.0f) * musicVolume();
        // Only the flag drops; volumeratio stays negative, so setvolume() cannot make the faded
        // track audible before playMusic() runs.
        if (volumeratio < 0) fading_ = false;
    }
    if (as && as->isPlaying()) {
        // Rearmed in each playing frame, so the full gap is still left when the track stops.
        delay = kGap;
        return;
    }
    delay -= real;
    if (delay <= 0) {
        randomMusic();
        // If no track could start, the next attempt waits another full gap instead of coming every
        // frame.
        delay = kGap;
    }
}

void BGMControl::setvolume() {
    if (volumeratio != 1) return;  // a fade is under way; the next track takes the new volume
    if (tp::AudioSource* as = AS.get()) as->volume = musicVolume();
}

void BGMControl::playsound(const std::string& name) {
    int index = effectIndex(name);
    if (index < 0) {
        tp::Log::warning("BGMControl: no sound named \"" + name + "\"");
        return;
    }
    if (size_t(index) >= sounds.size() || !sounds[size_t(index)]) {
        tp::Log::warning("BGMControl: sound \"" + name + "\" has no clip");
        return;
    }
    float pitch = 1;
    // Only a "low" that has a clip uses up the flag; other effects leave it raised for later.
    if (index == 0 && pitched) {
        pitch = shiftpitch;
        pitched = false;
    }
    audioSources.play(*this, sounds[size_t(index)], percent(PlayerDataControl::playerdata.usersetting.soundvolume),
                      pitch);
}

void BGMControl::SetBGMs(int id) {
    if (id < 0 || size_t(id) >= BGMs.size()) {
        tp::Log::warning("BGMControl: no music track " + std::to_string(id) + " (there are " +
                         std::to_string(BGMs.size()) + ")");
        return;
    }
    // Drops a start still pending from an earlier call, so with two calls in a row only the later
    // id is played, 12 s after the second call.
    cancelInvoke();
    // The fade takes 10 s of real time and the start waits 12 s of scaled time, which leaves about
    // 2 s of silence at normal speed.
    fading_ = true;
    nextmusic = id;
    invoke("playMusic", kSetBGMsWait, [this] { playMusic(); });
}

void BGMControl::reflect(tp::TypeBuilder<BGMControl>& t) {
    t.field("volumeratio", &BGMControl::volumeratio)
        .field("shiftpitch", &BGMControl::shiftpitch)
        .field("pitched", &BGMControl::pitched)
        .field("delay", &BGMControl::delay)
        .field("nextmusic", &BGMControl::nextmusic)
        .property<bool>("fading", [](const BGMControl& b) { return b.fading(); }, nullptr)
        .property<int>("trackCount", [](const BGMControl& b) { return int(b.BGMs.size()); }, nullptr)
        .property<int>("liveSounds", [](const BGMControl& b) { return int(b.audioSources.size()); }, nullptr)
        .method("playsound", &BGMControl::playsound)
        .method("setvolume", &BGMControl::setvolume)
        .method("setpitch", &BGMControl::setpitch)
        .method("SetBGMs", &BGMControl::SetBGMs);
}

}  // namespace tetrapod
