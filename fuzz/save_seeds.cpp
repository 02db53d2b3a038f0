// Writes the seed corpus of the save-file fuzzer: real records in the format.
#include <cstdio>
#include <limits>
#include <string>

#include "engine/core/file_io.h"
#include "game/menu/PlayerData.h"

using tetrapod::PlayerData;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    if (!tp::makeDirectories(dir)) return 1;

    PlayerData fresh;
    PlayerData full;
    // Accented and Chinese characters take several bytes each, so the byte length of the name
    // differs from its character count.
    full.playername = "Zoë 椅子";
    full.defaultchair = 5;
    full.racebesttime = 11.5f;
    // Gives twelve distinct times, 20 to 31, so a swapped or shifted element would show.
    for (int i = 0; i < 12; ++i) full.levelsbesttime[i] = 20.0f + float(i);
    full.languageselected = true;
    // Ten entries, one for each rebindable key. The first moves LBF, key 0, to q, and the other
    // nine stay empty strings.
    full.remapping = std::vector<std::string>(10);
    (*full.remapping)[0] =
        R"({"bindings":[{"action":"LBF","id":"1","path":"<Keyboard>/q","interactions":"","processors":""}]})";
    full.usersetting.fullscreen = false;
    full.usersetting.languageid = 2;
    PlayerData emptyMap;
    // A list that is present but has no entries, which is a different case from having no list at
    // all.
    emptyMap.remapping = std::vector<std::string>{};

    // Well-formed files whose values break the record's rules: the loader
    // replaces them, the decoder must still take them apart safely.
    PlayerData badTimes = full;
    // The copy of the full record keeps the other values valid, so the bad times stand alone. They
    // cover not-a-number, negative and infinite values, at the single fields and inside the list.
    badTimes.racebesttime = std::numeric_limits<float>::quiet_NaN();
    badTimes.levelsbesttime[3] = -4;
    badTimes.levelsbesttime[7] = std::numeric_limits<float>::infinity();
    badTimes.gametime = -1;
    // Starts again from the full record, not from badTimes, so the two kinds of bad value stay in
    // separate seeds.
    PlayerData badSettings = full;
    badSettings.usersetting.quality = -7;
    badSettings.usersetting.languageid = 99;
    badSettings.usersetting.musicvolume = 1e30f;
    badSettings.usersetting.soundvolume = -std::numeric_limits<float>::infinity();
    badSettings.usersetting.sensitivity = 0;
    PlayerData longMap = full;
    // Forty entries is well past the ten keys, and "x" is not valid JSON, so both the length and
    // the text are out of the ordinary.
    longMap.remapping = std::vector<std::string>(40, "x");

    // The chain stops at the first write that fails, leaving the later files unwritten and the
    // exit code at 1.
    bool ok = tp::writeFileAtomic(tp::joinPath(dir, "new.sa"), fresh.serialize()) &&
              tp::writeFileAtomic(tp::joinPath(dir, "full.sa"), full.serialize()) &&
              tp::writeFileAtomic(tp::joinPath(dir, "emptymap.sa"), emptyMap.serialize()) &&
              tp::writeFileAtomic(tp::joinPath(dir, "badtimes.sa"), badTimes.serialize()) &&
              tp::writeFileAtomic(tp::joinPath(dir, "badsettings.sa"), badSettings.serialize()) &&
              tp::writeFileAtomic(tp::joinPath(dir, "longmap.sa"), longMap.serialize());
    return ok ? 0 : 1;
}
