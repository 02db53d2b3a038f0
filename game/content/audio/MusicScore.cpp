/*
 * Composes a track from a table of styles into a list of timed events. `composeTrack` draws four
 * melody phrases from a seeded generator, walks the sections emitting chords, bass, arpeggio and
 * drums bar by bar and then the section's melody, and finally sorts the events by bar. From the
 * sorted list it derives `barStart` and `settled`, which tell a windowed renderer which events to
 * add and how far it may mix. `addEvent` and `eventEnd` then map an event to the synth call for
 * its kind.
 */
#include "game/content/audio/MusicScore.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace tetrapod {

using namespace synth;

namespace {

constexpr double kRate = 44100;

using Scale = std::array<int, 7>;
// Semitones above the tonic, indexed by scale degree 0 to 6.
constexpr Scale kMajor = {0, 2, 4, 5, 7, 9, 11};
constexpr Scale kMinor = {0, 2, 3, 5, 7, 8, 10};
constexpr Scale kDorian = {0, 2, 3, 5, 7, 9, 10};

// What plays in a section.
enum Part : unsigned { Pad = 1, Bass = 2, Drums = 4, Melody = 8, Arp = 16, Hats = 32, Outro = 64 };

// `progression` picks the chords, and together with `motif` the melody phrase. Bars are counted
// from the section's start, so each section begins on the first chord of its progression.
struct Section {
    int bars;
    unsigned parts;
    int motif;        // which melody phrase (0 or 1)
    int progression;  // which chord progression (0 or 1)
};

struct Style {
    const char* name;
    int root;  // MIDI note of the tonic in the melody's octave
    Scale scale;
    double bpm;
    std::array<std::array<int, 4>, 2> progressions;  // scale degrees, one chord per bar
    std::vector<Section> sections;
    Instrument lead;
    Instrument arp;
    float swing;  // delay of off-beat eighths, in eighths
    // Drum steps (16 per bar): 'x' hit, '.' rest.
    const char* kick;
    // The patterns are read at steps 0 to 15 without a length check, so each string needs 16
    // characters.
    const char* snare;
    const char* hat;
    Drum snareSound;
    int bassStyle;  // 0 root pulse, 1 long roots, 2 walking eighths
    float room;
    // Feeds the phrase generator; the drum hits take their seeds from bar and step instead.
    uint32_t seed;
};

// The position in this table is the track index. The list is built once, on the first call, and
// lives as long as the process, so callers may keep references into it.
const std::vector<Style>& styles() {
    static const std::vector<Style> s = {
        {"music sunny steps", 65, kMajor, 116, {{{0, 4, 5, 3}, {5, 3, 0, 4}}},
         {{4, Pad | Bass | Hats, 0, 0},
          {8, Pad | Bass | Drums | Hats | Melody, 0, 0},
          {8, Pad | Bass | Drums | Hats | Melody | Arp, 1, 1},
          {8, Pad | Bass | Drums | Hats | Melody | Arp, 0, 0},
          {4, Pad | Arp | Hats, 0, 1},
          {4, Pad | Bass | Drums | Hats | Melody | Outro, 0, 0}},
         Instrument::Lead, Instrument::Pluck, 0.0f, "x.......x.x.....", "....x.......x...", "x.x.x.x.x.x.x.x.",
         Drum::Snare, 0, 0.5f, 11},
        {"music night garden", 57, kMinor, 90, {{{0, 5, 2, 6}, {3, 0, 4, 4}}},
         {{4, Pad | Arp, 0, 0},
          {8, Pad | Bass | Drums | Melody | Arp, 0, 0},
          {8, Pad | Bass | Drums | Hats | Melody, 1, 1},
          {4, Pad | Arp | Bass, 0, 0},
          {4, Pad | Bass | Drums | Melody | Arp | Outro, 0, 0}},
         Instrument::Bell, Instrument::Pluck, 0.0f, "x.........x.....", "........x.......", "x...x...x...x.x.",
         Drum::Clap, 1, 0.85f, 23},
        {"music tin parade", 62, kDorian, 136, {{{0, 3, 0, 6}, {5, 6, 0, 4}}},
         {{4, Bass | Drums | Hats, 0, 0},
          {8, Pad | Bass | Drums | Hats | Melody, 0, 0},
          {8, Pad | Bass | Drums | Hats | Melody | Arp, 1, 1},
          {8, Pad | Bass | Drums | Hats | Melody, 0, 0},
          {8, Pad | Bass | Hats | Arp, 1, 1},
          {8, Pad | Bass | Drums | Hats | Melody | Arp | Outro, 0, 0}},
         Instrument::Brass, Instrument::Pluck, 0.22f, "x.....x.x.......", "....x.......x..x", "x.xxx.xxx.xxx.x.",
         Drum::Clap, 2, 0.4f, 37},
    };
    return s;
}

// A note of a phrase, in eighths from the phrase start, pitch as a scale step
// (degree + 7 per octave, 0 = the tonic).
struct PNote {
    int start, length, step;
};

// `bar` counts from the start of a section or phrase, and the four chords repeat from there.
int chordRoot(const Style& st, int bar, int prog) { return st.progressions[size_t(prog)][size_t(bar % 4)]; }

// Scale step to MIDI note.
double stepMidi(const Style& st, int step, int octaveShift = 0) {
    // Rounds the octave down for negative steps too, so the degree stays within 0 to 6. With root
    // 65 in major, step 9 is octave 1, degree 2: 65 + 12 + 4 = 81. Step -1 is octave -1, degree 6:
    // 65 - 12 + 11 = 64.
    int oct = step >= 0 ? step / 7 : -((-step + 6) / 7);
    int deg = step - oct * 7;
    return st.root + 12 * (oct + octaveShift) + st.scale[size_t(deg)];
}

bool isChordTone(int step, int root) {
    // Folds the distance into 0 to 6 even when the step lies below the root: step 2 against root 5
    // gives -3, then 4, which is the chord's fifth.
    int d = ((step - root) % 7 + 7) % 7;
    return d == 0 || d == 2 || d == 4;
}

// A four-bar phrase over the progression: chord tones on strong beats, steps
// between them, ending on the tonic.
std::vector<PNote> makePhrase(const Style& st, int prog, std::mt19937& rng) {
    // The order of the entries matters: the last bar takes entry 6, {2, 2, 4}, by its position.
    static const std::vector<std::vector<int>> rhythms = {
        // Note lengths in eighths filling one bar (8 eighths); 0 is a rest of one eighth.
        {2, 2, 2, 2}, {3, 1, 2, 2}, {1, 1, 2, 4}, {2, 1, 1, 4}, {4, 2, 2}, {0, 1, 2, 1, 2, 2}, {2, 2, 4}, {1, 1, 1, 1, 4},
    };
    std::vector<PNote> out;
    int step = 7 + int(rng() % 3) * 2;  // the upper tonic, its third or its fifth
    std::uniform_int_distribution<int> pick(0, int(rhythms.size()) - 1);
    for (int bar = 0; bar < 4; ++bar) {
        // The last bar always lands on a long note.
        const auto& r = rhythms[size_t(bar == 3 ? 6 : pick(rng))];
        int root = chordRoot(st, bar, prog);
        int pos = 0;
        for (size_t k = 0; k < r.size(); ++k) {
            int len = r[k];
            if (len == 0) {
                pos += 1;
                continue;
            }
            // Eighths 0 and 4 of the bar, which are beats one and three.
            bool strong = pos % 4 == 0;
            bool last = bar == 3 && k + 1 == r.size();
            if (last) {
                // Resolve to the tonic nearest the current pitch.
                int best = 7;
                for (int c : {0, 7, 14})
                    if (std::abs(c - step) < std::abs(best - step)) best = c;
                step = best;
            } else if (strong) {
                // Finds the chord tone nearest to the current pitch but different from it, so the
                // line keeps moving. On equal distance a random bit decides: from step 9 over root
                // 0, step 7 is found first and 11 replaces it half the time. The bit is drawn last
                // in the condition, so reordering the tests would change the tune.
                int best = step, bestDist = 99;
                for (int c = 2; c <= 14; ++c)
                    if (isChordTone(c, root) && c != step && std::abs(c - step) < bestDist + int(rng() % 2)) {
                        best = c;
                        bestDist = std::abs(c - step);
                    }
                step = best;
            } else {
                // Small moves are listed twice to make them likelier. The modulus below has to
                // match the number of entries.
                static const int moves[] = {-2, -1, -1, 1, 1, 2, 0, 3, -3};
                step += moves[rng() % 9];
            }
            // A weak-beat move can leave the range, as 14 + 3 = 17 does; it comes back to 14, and
            // the next note moves on from there.
            step = std::clamp(step, 2, 14);
            out.push_back({bar * 8 + pos, len, step});
            pos += len;
        }
    }
    return out;
}

// Collects the events in the order the bars add them.
struct Emit {
    std::vector<ScoreEvent>& out;
    // `bar` decides when the windowed renderer adds the note and `start` where it sounds, so `bar`
    // must be the one the note begins in.
    void note(ScoreEvent::Bus bus, int bar, Instrument ins, double start, double hold, double midi, float gain) {
        ScoreEvent e;
        e.kind = ScoreEvent::Kind::Note;
        e.bus = bus;
        e.instrument = ins;
        e.bar = bar;
        e.start = start;
        e.hold = hold;
        e.midi[0] = midi;
        e.gain = gain;
        out.push_back(e);
    }
    // `count` may be at most 3, the size of the event's `midi` array.
    void chord(int bar, double start, double hold, const double* midi, int count, float gain) {
        ScoreEvent e;
        e.kind = ScoreEvent::Kind::Chord;
        e.bus = ScoreEvent::Tonal;
        e.bar = bar;
        e.start = start;
        e.hold = hold;
        e.count = count;
        for (int k = 0; k < count; ++k) e.midi[size_t(k)] = midi[k];
        e.gain = gain;
        out.push_back(e);
    }
    void hit(int bar, Drum d, double start, float gain, uint32_t seed) {
        ScoreEvent e;
        e.kind = ScoreEvent::Kind::Hit;
        e.bus = ScoreEvent::Drums;
        e.drum = d;
        e.bar = bar;
        e.start = start;
        e.gain = gain;
        e.seed = seed;
        out.push_back(e);
    }
};

}  // namespace

int musicTrackCount() { return int(styles().size()); }

// An index out of range gives an empty name, while `composeTrack` does not check its index.
std::string musicTrackName(int index) {
    if (index < 0 || index >= musicTrackCount()) return "";
    return styles()[size_t(index)].name;
}

Score composeTrack(int index) {
    const Style& st = styles()[size_t(index)];
    // The fixed seed makes a track come out the same on each run. One draw more or less in
    // `makePhrase` would change the notes that follow it.
    std::mt19937 rng(st.seed);

    const double beat = 60.0 / st.bpm;
    const double eighth = beat / 2, sixteenth = beat / 4, barLen = beat * 4;
    int totalBars = 0;
    for (const Section& s : st.sections) totalBars += s.bars;
    const double length = totalBars * barLen;
    // Seconds kept past the end for releases, echo and room. The first track has 36 bars at 116
    // bpm, 74.48 s: `loopFrames` is 3284689 and `totalFrames` is 132300 more. Sound beyond that is
    // not rendered.
    const double tail = 3.0;
    Score sc;
    sc.name = st.name;
    sc.rate = kRate;
    sc.eighth = eighth;
    sc.room = st.room;
    sc.loopFrames = size_t(length * kRate);
    sc.totalFrames = size_t((length + tail) * kRate);
    Emit emit{sc.events};

    // Indexed by motif, then progression. Both motifs exist over both progressions, because an
    // answer changes the motif while the chords stay.
    std::vector<PNote> phrases[2][2];
    for (int m = 0; m < 2; ++m)
        for (int p = 0; p < 2; ++p) phrases[m][p] = makePhrase(st, p, rng);

    // The delay in seconds for an eighth, nonzero on odd ones: at 136 bpm a swing of 0.22 is 0.22
    // * 0.2206 s, about 49 ms.
    auto swung = [&](int eighthIndex) { return eighthIndex % 2 ? st.swing * eighth : 0.0; };

    int bar0 = 0;
    for (const Section& sec : st.sections) {
        for (int b = 0; b < sec.bars; ++b) {
            const int bar = bar0 + b;
            const double t0 = bar * barLen;
            // The last bar of an outro rests on the tonic: a shortened pad, one bass note and one
            // kick, without arpeggio, drum pattern or hats. The melody is not held back.
            const bool finalBar = (sec.parts & Outro) && b == sec.bars - 1;
            const int deg = finalBar ? 0 : chordRoot(st, b, sec.progression);
            // Every other scale step from the root makes a triad that fits the key. Degree 4 in
            // major with root 65 gives steps 4, 6 and 8, which an octave down are notes 60, 64 and
            // 67.
            const int chord[3] = {deg, deg + 2, deg + 4};

            if (sec.parts & Pad) {
                const double notes[3] = {stepMidi(st, chord[0], -1), stepMidi(st, chord[1], -1),
                                         stepMidi(st, chord[2], -1)};
                emit.chord(bar, t0, barLen * (finalBar ? 0.85 : 1.0), notes, 3, 0.11f);
            }
            if (sec.parts & Bass) {
                double bassNote = stepMidi(st, deg, -2);
                if (bassNote > st.root - 12) bassNote -= 12;
                if (finalBar || st.bassStyle == 1) {
                    // Long style: two notes a bar, the second a fifth higher (7 semitones) in odd
                    // bars. The final bar takes this branch in all styles and gets the first note
                    // alone.
                    emit.note(ScoreEvent::Tonal, bar, Instrument::Bass, t0, barLen * (finalBar ? 0.5 : 0.45), bassNote, 0.32f);
                    if (!finalBar)
                        emit.note(ScoreEvent::Tonal, bar, Instrument::Bass, t0 + barLen * 0.5, barLen * 0.45,
                                b % 2 ? bassNote + 7 : bassNote, 0.28f);
                } else if (st.bassStyle == 0) {
                    for (int e = 0; e < 8; ++e) {
                        // The seventh eighth, on beat four, jumps up an octave.
                        double n = bassNote + (e == 6 ? 12 : 0);
                        emit.note(ScoreEvent::Tonal, bar, Instrument::Bass, t0 + e * eighth + swung(e), eighth * 0.7, n,
                                e % 2 ? 0.22f : 0.3f);
                    }
                } else {
                    // Scale steps above the chord's root. Subtracting two `stepMidi` values turns
                    // them into semitones within the key: in Dorian on degree 3, step 4 gives 12 -
                    // 5 = 7.
                    static const int walk[8] = {0, 0, 2, 4, 0, 4, 5, 4};
                    for (int e = 0; e < 8; ++e)
                        emit.note(ScoreEvent::Tonal, bar, Instrument::Bass, t0 + e * eighth + swung(e), eighth * 0.8,
                                bassNote + (stepMidi(st, deg + walk[e], -2) - stepMidi(st, deg, -2)),
                                e % 2 ? 0.22f : 0.3f);
                }
            }
            if ((sec.parts & Arp) && !finalBar) {
                static const int order[8] = {0, 1, 2, 3, 2, 1, 0, 2};
                for (int s = 0; s < 8; ++s) {
                    // 3 stands for the root an octave up and is handled before the lookup, since
                    // `chord` has three entries.
                    int step = order[s] == 3 ? chord[0] + 7 : chord[order[s]];
                    emit.note(ScoreEvent::Tonal, bar, st.arp, t0 + s * eighth + swung(s), eighth * 0.6, stepMidi(st, step, 0),
                            st.arp == Instrument::Bell ? 0.07f : 0.09f);
                }
            }
            if ((sec.parts & Drums) && !finalBar) {
                for (int s = 0; s < 16; ++s) {
                    // Sixteenths 2, 6, 10 and 14 are the off-beat eighths, so the drums swing by
                    // the same amount as the bass and arpeggio.
                    double ts = t0 + s * sixteenth + (s % 4 == 2 ? st.swing * eighth : 0.0);
                    uint32_t seed = uint32_t(bar * 16 + s);
                    if (st.kick[s] == 'x') emit.hit(bar, Drum::Kick, ts, 0.55f, seed);
                    if (st.snare[s] == 'x') emit.hit(bar, st.snareSound, ts, 0.32f, seed);
                    // A fill on the fourth bar of each phrase.
                    if (b % 4 == 3 && s >= 12 && s % 2 == 0 && st.snare[s] != 'x')
                        emit.hit(bar, st.snareSound, ts, 0.18f, seed);
                }
                // Marks the opening of a section that has drums, and every eighth bar after it.
                if (b % 8 == 0) emit.hit(bar, Drum::OpenHat, t0, 0.25f, uint32_t(bar));
            }
            if ((sec.parts & Hats) && !finalBar) {
                // The seed's offset of 7 keeps a hat from sharing its seed with a kick or snare on
                // the same step.
                for (int s = 0; s < 16; ++s)
                    if (st.hat[s] == 'x')
                        emit.hit(bar, Drum::Hat, t0 + s * sixteenth + (s % 4 == 2 ? st.swing * eighth : 0.0),
                                s % 4 == 0 ? 0.2f : 0.13f, uint32_t(bar * 16 + s + 7));
            }
            if (finalBar) emit.hit(bar, Drum::Kick, t0, 0.5f, 3);
        }
        if (sec.parts & Melody) {
            for (int b = 0; b < sec.bars; b += 4) {
                // Shortens the last phrase when a section is not a multiple of four bars: with 6
                // bars the second phrase has 2 and keeps the notes that start before eighth 16.
                int phraseBars = std::min(4, sec.bars - b);
                const auto& ph = phrases[sec.motif][sec.progression];
                // Every second phrase of a section is an answer: its last bar
                // comes from the other motif.
                const auto& answer = phrases[1 - sec.motif][sec.progression];
                // Eighth 24 is where the fourth bar begins. Both motifs were written over the same
                // progression, so the borrowed bar still fits its chord.
                const bool isAnswer = (b / 4) % 2 == 1;
                std::vector<PNote> line;
                for (const PNote& n : ph)
                    if (!(isAnswer && n.start >= 24)) line.push_back(n);
                if (isAnswer)
                    for (const PNote& n : answer)
                        if (n.start >= 24) line.push_back(n);
                const float g = st.lead == Instrument::Bell ? 0.3f : 0.17f;
                for (const PNote& n : line) {
                    if (n.start >= phraseBars * 8) continue;
                    // A bar has eight eighths, so an eighth that is odd in the phrase is odd in
                    // its bar too, and the melody swings with the other parts.
                    double t = (bar0 + b) * barLen + n.start * eighth + swung(n.start);
                    emit.note(ScoreEvent::Lead, bar0 + b + n.start / 8, st.lead, t, n.length * eighth * 0.9, stepMidi(st, n.step, 0), g);
                }
            }
        }
        bar0 += sec.bars;
    }


    // Melody lines are laid out a section at a time: bring every event to its
    // bar, keeping the order each bus received them in.
    std::stable_sort(sc.events.begin(), sc.events.end(),
                     [](const ScoreEvent& a, const ScoreEvent& b) { return a.bar < b.bar; });
    // Bars without events start out at the end of the list, and the extra entry closes the last
    // bar.
    sc.barStart.assign(size_t(totalBars) + 1, sc.events.size());
    // Going backwards, the last write for a bar is its first event.
    for (size_t i = sc.events.size(); i-- > 0;) sc.barStart[size_t(sc.events[i].bar)] = i;
    // An empty bar takes the start of the bar after it, which makes its range empty. Events in
    // bars 0, 0 and 2 of three give 0, 3, 2, 3 before this pass and 0, 2, 2, 3 after it.
    for (int b = totalBars; b-- > 0;) sc.barStart[size_t(b)] = std::min(sc.barStart[size_t(b)], sc.barStart[size_t(b) + 1]);
    sc.settled.assign(size_t(totalBars) + 1, sc.totalFrames);
    // Runs from the end so that each entry is the earliest start in its own bar or any later one.
    // `MusicMixdown` mixes up to this mark before it adds the bar, so a mark that is too late
    // would let it mix samples that still lack a note.
    for (int b = totalBars; b-- > 0;) {
        size_t first = sc.settled[size_t(b) + 1];
        for (size_t i = sc.barStart[size_t(b)]; i < sc.barStart[size_t(b) + 1]; ++i)
            first = std::min(first, sampleAt(sc.events[i].start, kRate));
        sc.settled[size_t(b)] = first;
    }
    return sc;
}

// Reads just the fields the kind uses: `midi[0]` for a note, the first `count` entries for a
// chord, the drum and seed for a hit.
void addEvent(const ScoreEvent& e, std::vector<float>& bus, size_t origin, double rate) {
    switch (e.kind) {
    case ScoreEvent::Kind::Note: addNote(bus, origin, rate, e.instrument, e.start, e.hold, e.midi[0], e.gain); break;
    case ScoreEvent::Kind::Chord: addPadChord(bus, origin, rate, e.start, e.hold, e.midi.data(), e.count, e.gain); break;
    case ScoreEvent::Kind::Hit: addDrum(bus, origin, rate, e.drum, e.start, e.gain, e.seed); break;
    }
}

// Has to match the length `addEvent` writes for the same event, since `MusicMixdown` reserves its
// bus space from this.
size_t eventEnd(const ScoreEvent& e, double rate) {
    size_t frames = 0;
    switch (e.kind) {
    case ScoreEvent::Kind::Note: frames = synth::noteFrames(e.instrument, e.hold, rate); break;
    case ScoreEvent::Kind::Chord: frames = synth::padChordFrames(e.hold, rate); break;
    case ScoreEvent::Kind::Hit: frames = synth::drumFrames(e.drum, rate); break;
    }
    return synth::startFrame(e.start, rate) + frames;
}

}  // namespace tetrapod
