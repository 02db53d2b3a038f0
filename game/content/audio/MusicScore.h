#pragma once
// The notes of a music track, composed once and kept (a few thousand small
// events): each track has its own key, tempo and mood, with melody, bass,
// chords and drums, laid out in sections that return to the opening so the
// track loops. Deterministic. Rendering lives elsewhere: the whole track at
// once (MusicComposer) or a window at a time while it plays (MusicMixdown).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/content/audio/Synth.h"

namespace tetrapod {

struct ScoreEvent {
    enum class Kind : uint8_t { Note, Chord, Hit };
    // The bus it sounds into: drums stay nearly dry, the tonal parts share a
    // room, the lead gets an echo.
    enum Bus : uint8_t { Drums, Tonal, Lead, BusCount };
    Kind kind = Kind::Note;
    Bus bus = Tonal;
    synth::Instrument instrument = synth::Instrument::Lead;
    synth::Drum drum = synth::Drum::Kick;
    int bar = 0;
    double start = 0, hold = 0;  // seconds
    std::array<double, 3> midi{};
    int count = 1;  // notes of a chord
    float gain = 0;
    uint32_t seed = 1;
};

struct Score {
    std::string name;
    double rate = 44100;
    double eighth = 0;  // seconds
    float room = 0;     // the shared room's size
    size_t loopFrames = 0;   // the track's length: where it starts over
    size_t totalFrames = 0;  // with the tail that rings on past the end (folded onto the opening)
    // By bar, and within a bar in the order they add into their bus.
    std::vector<ScoreEvent> events;
    // Events of bar b are events[barStart[b], barStart[b + 1]).
    std::vector<size_t> barStart;
    // settled[b]: once bars before b are added, every sample before this is
    // complete (no later note starts before it).
    std::vector<size_t> settled;

    int bars() const { return int(barStart.size()) - 1; }
};

// Composes track `index` (0 <= index < musicTrackCount()).
Score composeTrack(int index);
int musicTrackCount();
std::string musicTrackName(int index);

// Adds one event into `bus`, whose first sample is sample `origin` of the track.
void addEvent(const ScoreEvent& e, std::vector<float>& bus, size_t origin, double rate);
// One past the last sample of the track that the event writes.
size_t eventEnd(const ScoreEvent& e, double rate);

}  // namespace tetrapod
