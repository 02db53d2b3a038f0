// Writes the seed corpus of the save-file fuzzer: real records in the format.
#include <cstdio>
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
    full.playername = "Zoë 椅子";
    full.defaultchair = 5;
    full.racebesttime = 11.5f;
    for (int i = 0; i < 12; ++i) full.levelsbesttime[i] = 20.0f + float(i);
    full.languageselected = true;
    full.remapping = std::vector<std::string>(10);
    (*full.remapping)[0] =
        R"({"bindings":[{"action":"LBF","id":"1","path":"<Keyboard>/q","interactions":"","processors":""}]})";
    full.usersetting.fullscreen = false;
    full.usersetting.languageid = 2;
    PlayerData emptyMap;
    emptyMap.remapping = std::vector<std::string>{};

    bool ok = tp::writeFileAtomic(tp::joinPath(dir, "new.sa"), fresh.serialize()) &&
              tp::writeFileAtomic(tp::joinPath(dir, "full.sa"), full.serialize()) &&
              tp::writeFileAtomic(tp::joinPath(dir, "emptymap.sa"), emptyMap.serialize());
    return ok ? 0 : 1;
}
