#pragma once
// Composes and renders the game's background music: each track has its own
// key, tempo and mood, with melody, bass, chords and drums, laid out in
// sections that return to the opening so the track loops. Deterministic.

#include <string>

#include "engine/audio/audio_clip.h"

namespace tetrapod {

class MusicComposer {
public:
    static int trackCount();
    // The clip name of track `index` ("" when out of range).
    static std::string trackName(int index);
    // Renders track `index` (mono, 44.1 kHz); null when out of range.
    static tp::ClipPtr render(int index);
};

}  // namespace tetrapod
