#pragma once
// The split marker an outside split timer follows (docs/speedrun.md): which
// phase the game is in, -1 until something happens. Every change is published
// at once as the file "autosplit.json" in the data folder (rewritten
// atomically) and as a "split" line on the event stream. Nothing in the game
// reads it.

#include <cstdint>
#include <optional>
#include <string>

namespace tetrapod {

struct AutosplitData {
    static constexpr int32_t kStart = -1;      // process start
    static constexpr int32_t kMainMenu = 0;    // the main menu starts
    static constexpr int32_t kLevelSetUp = 5;  // the course starts, a level is set up
    static constexpr int32_t kFinished = 8;    // a level is finished
    static constexpr const char* kFileName = "autosplit.json";

    static inline int32_t splitIndex = kStart;

    // Sets the marker and publishes it when it changed.
    static void set(int32_t value);
    // Publishes the marker when it differs from what was last published (or
    // nothing was yet in this process, so a file left by an earlier run is
    // replaced). Returns whether it did.
    static bool publish();
    // Changes published since process start.
    static int64_t changes() { return changes_; }
    static std::string filePath();
    // Back to the process-start state (nothing published, marker -1).
    static void reset();

private:
    static inline std::optional<int32_t> published_;
    static inline int64_t changes_ = 0;
};

}  // namespace tetrapod
