/*
 * Synthesises the sound effects as sample buffers and hands out cached clips for effects and
 * music. An effect request goes from get through the makers table to a make function, which fills
 * a buffer and passes it to finish; a once_flag per name makes later calls return the same clip.
 * Music has its own cache behind musicMutex, filled by musicTrack or from outside by
 * keepMusicTrack, and the first clip stored for an index stays. Both paths may be used from
 * several threads.
 */
#include "game/content/audio/GameClips.h"

#include <cmath>
#include <functional>
#include <future>
#include <map>
#include <mutex>

#include "game/content/audio/MusicComposer.h"
#include "game/content/audio/Synth.h"

namespace tetrapod {

using namespace synth;

namespace {

// Samples per second for the effects; seconds times this gives a buffer length, so 0.2 s is 9600
// samples. Music clips carry their score's own rate.
constexpr double kRate = 48000;

tp::ClipPtr finish(const char* name, std::vector<float> s, float peak, double fadeOut = 0.01) {
    fadeEdges(s, kRate, 0.001, fadeOut);
    normalize(s, peak);
    return tp::AudioClip::fromSamples(name, std::move(s), 1, int(kRate));
}

// Soft, short and low: the selection moving.
tp::ClipPtr makeLow() {
    std::vector<float> s(size_t(0.13 * kRate));
    Osc a(Wave::Sine, kRate), b(Wave::Triangle, kRate);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        // The pitch drops 6% over the first 50 ms, from 520 Hz to 488.8 Hz, then holds.
        double hz = 520 * (1.0 - 0.06 * std::min(t / 0.05, 1.0));
        float env = float((t < 0.004 ? t / 0.004 : 1.0) * std::exp(-t * 38.0));
        s[i] = (0.8f * a.next(hz) + 0.2f * b.next(hz * 2)) * env;
    }
    return finish("low", std::move(s), 0.55f);
}

// Two rising notes a fifth apart: a confirm.
tp::ClipPtr makeHigh() {
    std::vector<float> s(size_t(0.2 * kRate));
    Osc a(Wave::Sine, kRate), b(Wave::Triangle, kRate);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        bool second = t >= 0.055;
        double hz = second ? 1320 : 880;
        // Time since the current note began, so the envelope starts afresh at 55 ms. By then the
        // first note has decayed to about 0.08, which keeps the jump small.
        double u = second ? t - 0.055 : t;
        float env = float((u < 0.003 ? u / 0.003 : 1.0) * std::exp(-u * (second ? 22.0 : 45.0)));
        s[i] = (0.75f * a.next(hz) + 0.25f * b.next(hz)) * env;
    }
    return finish("high", std::move(s), 0.6f);
}

// A bright arpeggio of bells climbing a major chord.
tp::ClipPtr makeGoodThing() {
    std::vector<float> s;
    const double notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) addNote(s, kRate, Instrument::Bell, 0.07 * i, i == 3 ? 0.5 : 0.12, notes[i], 0.5f);
    addNote(s, kRate, Instrument::Bell, 0.28, 0.4, 88, 0.18f);  // sparkle on top
    // The last note written ends at 0.28 + 0.4 = 0.68 s; the silence up to 1.3 s gives the reverb
    // room to ring out, so this must precede it.
    s.resize(size_t(1.3 * kRate), 0.0f);
    reverb(s, kRate, 0.5f, 0.4f, 0.35f);
    return finish("good thing", std::move(s), 0.75f, 0.15);
}

// A falling, filtered buzz.
tp::ClipPtr makeBadThing() {
    std::vector<float> s(size_t(0.5 * kRate));
    Osc a(Wave::Saw, kRate), b(Wave::Square, kRate);
    Svf f(kRate);
    f.set(1400, 1.2);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        // Falls exponentially to 0.4 of the start in 0.45 s: 310 Hz becomes 124 Hz. The square
        // wave runs an octave below.
        double hz = 310 * std::pow(0.4, t / 0.45);
        // Two short pulses then a longer one: "uh-uh-oh".
        float gate = t < 0.1 ? 1.0f : t < 0.13 ? 0.15f : 1.0f;
        float env = float((t < 0.005 ? t / 0.005 : 1.0) * (t > 0.38 ? std::max(0.0, 1.0 - (t - 0.38) / 0.12) : 1.0));
        s[i] = f.lowpass(0.6f * a.next(hz) + 0.4f * b.next(hz * 0.5)) * env * gate;
    }
    return finish("bad thing", std::move(s), 0.6f, 0.03);
}

// A short brass fanfare: two pick-ups and a held major chord.
tp::ClipPtr makeEnd() {
    std::vector<float> s;
    const double step = 0.13;
    addNote(s, kRate, Instrument::Brass, 0.0, 0.09, 67, 0.3f);           // G4
    addNote(s, kRate, Instrument::Brass, step, 0.09, 67, 0.3f);          // G4
    addNote(s, kRate, Instrument::Brass, step * 2, 0.09, 67, 0.3f);      // G4
    // The chord starts at 3 * 0.13 = 0.39 s and is held until 1.34 s; the low root, 60, is a
    // little quieter than the rest.
    for (double n : {72.0, 76.0, 79.0, 60.0})                            // C major, held
        addNote(s, kRate, Instrument::Brass, step * 3, 0.95, n, n == 60.0 ? 0.22f : 0.26f);
    addNote(s, kRate, Instrument::Bell, step * 3, 0.6, 84, 0.12f);
    addDrum(s, kRate, Drum::Kick, step * 3, 0.5f, 5);
    addDrum(s, kRate, Drum::OpenHat, step * 3, 0.2f, 6);
    s.resize(size_t(2.0 * kRate), 0.0f);
    reverb(s, kRate, 0.6f, 0.4f, 0.4f);
    return finish("end", std::move(s), 0.8f, 0.3);
}

// A plain count-down beep.
tp::ClipPtr makeReady() {
    std::vector<float> s(size_t(0.22 * kRate));
    Osc a(Wave::Sine, kRate), b(Wave::Square, kRate);
    Svf f(kRate);
    f.set(3000, 0.7);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        float env = adsr(t, 0.17, 0.004, 0.03, 0.8, 0.04);
        s[i] = (0.8f * a.next(660) + 0.2f * f.lowpass(b.next(660))) * env;
    }
    return finish("ready", std::move(s), 0.6f);
}

// A knock: a short pitched thump with a noise click, `body` Hz, `weight` 0..1.
tp::ClipPtr makeKnock(const char* name, double body, double decay, double seconds, float noiseAmount,
                      double clickHz) {
    std::vector<float> s(size_t(seconds * kRate));
    // Seeded from the pitch, so a given knock comes out the same on each run while the two knocks
    // get different noise.
    Noise n(0x51ed27u + uint32_t(body));
    Svf click(kRate), res(kRate);
    click.set(clickHz, 0.9);
    res.set(body * 2.3, 4.0);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        // The pitch starts at 1.6 times `body` and settles onto it: 336 Hz down to 210 Hz for
        // "knock". Since it changes with each sample, phase has to be summed step by step;
        // sin(kTau * hz * t) would bend the pitch wrongly.
        phase += body * (1.0 + 0.6 * std::exp(-t * 60.0)) / kRate;
        float thump = float(std::sin(kTau * phase) * std::exp(-t * decay));
        float nz = n.next();
        float c = click.bandpass(nz) * float(std::exp(-t * 90.0)) * noiseAmount;
        float ring = res.bandpass(nz) * float(std::exp(-t * decay * 0.8)) * 0.5f;
        // The sum can exceed 1, as noiseAmount is 1.6 or 2.2; finish scales it to 0.85, so these
        // factors set only the balance between the parts.
        s[i] = thump + c + ring;
    }
    return finish(name, std::move(s), 0.85f, 0.01);
}

// A once_flag can be neither copied nor moved, so entries are built in place inside the map and
// used by reference.
struct Entry {
    std::once_flag once;
    tp::ClipPtr clip;
};

std::map<std::string, std::function<tp::ClipPtr()>>& makers() {
    static std::map<std::string, std::function<tp::ClipPtr()>> m = {
        {"low", makeLow},
        {"high", makeHigh},
        {"good thing", makeGoodThing},
        {"bad thing", makeBadThing},
        {"end", makeEnd},
        {"ready", makeReady},
        {"knock", [] { return makeKnock("knock", 210, 45, 0.14, 1.6f, 2600); }},
        {"stone knock", [] { return makeKnock("stone knock", 95, 28, 0.22, 2.2f, 1500); }},
    };
    return m;
}

// The lock covers only the lookup, so different effects can be synthesised at the same time. The
// reference outlives the lock because std::map does not move its nodes on insertion and nothing is
// erased.
Entry& entry(const std::string& key) {
    static std::mutex mu;
    static std::map<std::string, Entry> cache;
    std::lock_guard<std::mutex> l(mu);
    return cache[key];
}

}  // namespace

// The order here fixes the indices of effects(); the two knocks are left out and are reached by
// name.
const std::vector<std::string>& GameClips::effectNames() {
    static const std::vector<std::string> names = {"low", "high", "good thing", "bad thing", "end", "ready"};
    return names;
}

tp::ClipPtr GameClips::get(const std::string& name) {
    auto it = makers().find(name);
    // Unknown names leave before entry(), which would otherwise add an empty cache slot for each.
    if (it == makers().end()) return nullptr;
    Entry& e = entry("fx:" + name);
    // Threads asking for the same name wait here until the first has finished. Should the maker
    // throw, the flag stays unset and the next call tries again.
    std::call_once(e.once, [&] {
        DenormalsOff fast;
        e.clip = it->second();
    });
    return e.clip;
}

std::vector<tp::ClipPtr> GameClips::effects() {
    std::vector<tp::ClipPtr> out;
    for (const auto& n : effectNames()) out.push_back(get(n));
    return out;
}

int GameClips::musicTrackCount() { return MusicComposer::trackCount(); }

namespace {
// Prepared music by track (streamed clips: their samples are made while they
// play); a track may be prepared here or handed in.
std::mutex musicMutex;
std::map<int, tp::ClipPtr>& musicCache() {
    static std::map<int, tp::ClipPtr> cache;
    return cache;
}
}  // namespace

tp::ClipPtr GameClips::renderedMusicTrack(int index) {
    std::lock_guard<std::mutex> lock(musicMutex);
    auto it = musicCache().find(index);
    return it == musicCache().end() ? nullptr : it->second;
}

void GameClips::keepMusicTrack(int index, tp::ClipPtr clip) {
    if (index < 0 || index >= musicTrackCount() || !clip) return;
    std::lock_guard<std::mutex> lock(musicMutex);
    // emplace leaves an existing track alone, so clips already handed out and later ones stay the
    // same object.
    musicCache().emplace(index, std::move(clip));
}

tp::ClipPtr GameClips::musicTrack(int index) {
    if (index < 0 || index >= musicTrackCount()) return nullptr;
    if (tp::ClipPtr done = renderedMusicTrack(index)) return done;
    // Prepared outside the lock; two threads asking at once prepare it twice
    // and keep the first.
    keepMusicTrack(index, MusicComposer::stream(index));
    // Reads the cache again instead of returning its own clip, so threads that raced share the one
    // kept. musicMutex is not recursive: it must not be held around these calls.
    return renderedMusicTrack(index);
}

std::vector<tp::ClipPtr> GameClips::musicTracks() {
    // The tracks are independent: prepare the missing ones side by side.
    std::vector<std::future<tp::ClipPtr>> jobs;
    for (int i = 0; i < musicTrackCount(); ++i)
        jobs.push_back(std::async(std::launch::async, [i] { return musicTrack(i); }));
    std::vector<tp::ClipPtr> out;
    // Collected in starting order, so out[i] is track i whichever finishes first.
    for (auto& j : jobs) out.push_back(j.get());
    return out;
}

}  // namespace tetrapod
