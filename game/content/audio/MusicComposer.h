#pragma once
// The game's background music as clips: each track composed (MusicScore) and
// either rendered whole into memory or prepared as a stream that renders
// while it plays (MusicStream). Both give the same samples.

#include <atomic>
#include <string>

#include "engine/audio/audio_clip.h"

namespace tetrapod {

class MusicComposer {
public:
    static int trackCount();
    // The clip name of track `index` ("" when out of range).
    static std::string trackName(int index);
    // Renders track `index` whole (mono, 44.1 kHz, tens of megabytes); null
    // when out of range, or when `cancel` is set while it renders (checked
    // once a bar).
    static tp::ClipPtr render(int index, const std::atomic<bool>* cancel = nullptr);
    // Track `index` as a streamed clip, after one pass that finds its level
    // and tail (a few megabytes at most while it runs); null as for render.
    static tp::ClipPtr stream(int index, const std::atomic<bool>* cancel = nullptr);
};

}  // namespace tetrapod
