#pragma once
// Composes and renders the game's background music: each track has its own
// key, tempo and mood, with melody, bass, chords and drums, laid out in
// sections that return to the opening so the track loops. Deterministic.

#include <atomic>
#include <string>

#include "engine/audio/audio_clip.h"

namespace tetrapod {

class MusicComposer {
public:
    static int trackCount();
    // The clip name of track `index` ("" when out of range).
    static std::string trackName(int index);
    // Renders track `index` (mono, 44.1 kHz); null when out of range, or when
    // `cancel` is set while it renders (checked once a bar).
    static tp::ClipPtr render(int index, const std::atomic<bool>* cancel = nullptr);
};

}  // namespace tetrapod
