#pragma once
// Static holder of the one player record: loading, saving (two files in the
// data folder) and the best-time operations with their leaderboard reports.

#include <functional>
#include <string>

#include "game/menu/PlayerData.h"

namespace tetrapod {

class PlayerDataControl {
public:
    static inline PlayerData playerdata;
    static inline int selectedlevel = 0;

    // Reads the record from the data folder (the backup when the main file is
    // damaged, a new record when neither is usable).
    static void Load();
    // Loads the record unless this process already did: nothing is saved over
    // files that were never read.
    static void ensureLoaded();
    static bool isLoaded() { return loaded; }
    // Back to a fresh process (a new record, level 0, no re-read hooks).
    static void reset();
    // Resets the holder when the current world ends (once per world).
    static void resetWhenWorldEnds();
    // Writes both files. Before any load it loads instead and writes nothing.
    static void Save();
    static void setupforPlayerSetting();
    static void setSelectedLevel(int level) { selectedlevel = level; }
    static void updatetimerecord(float time, int level);
    static void updatetotaltime();
    static void updateracebesttime(float time);

    // Paths of the two save files in the data folder.
    static std::string savePath();
    static std::string backupPath();

    // Re-read hooks the camera settings and the music player fill in when they
    // exist (applysetting and setvolume); empty until then.
    static inline std::function<void()> cameraSettingsChanged;
    static inline std::function<void()> musicVolumeChanged;

private:
    static inline bool loaded = false;
};

}  // namespace tetrapod
