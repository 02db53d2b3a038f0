#pragma once
// The game's sounds, synthesised by our own code on first use and kept in
// memory: the six interface effects, the two impact knocks and the music.

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace tetrapod {

class GameClips {
public:
    // "low", "high", "good thing", "bad thing", "end", "ready" (the effect
    // player's table order), then "knock" (chair legs) and "stone knock".
    // Null for any other name.
    static tp::ClipPtr get(const std::string& name);
    // The six interface effects in table order (`sounds[0..5]`).
    static std::vector<tp::ClipPtr> effects();
    static const std::vector<std::string>& effectNames();
    static tp::ClipPtr legKnock() { return get("knock"); }
    static tp::ClipPtr stoneKnock() { return get("stone knock"); }

    // Music: each track is 60 to 120 seconds and ends so that it loops. The
    // clips are streamed: each voice renders its track while it plays.
    static int musicTrackCount();
    // Null for an index out of range.
    static tp::ClipPtr musicTrack(int index);
    static std::vector<tp::ClipPtr> musicTracks();
    // Track `index` if this process has rendered it already, else null (it is
    // not rendered here).
    static tp::ClipPtr renderedMusicTrack(int index);
    // Keeps a track rendered elsewhere (in the background) for later asks.
    static void keepMusicTrack(int index, tp::ClipPtr clip);
};

}  // namespace tetrapod
