// A record written on one processor loads whole on another. The arm64 stage
// (scripts/test-arm64.sh) runs this test natively and under emulation around
// one exchange folder (TETRAPOD_RECORD_EXCHANGE): each run checks the record
// the other processor left there (TETRAPOD_RECORD_EXPECT names it) and then
// leaves its own. Without the folder it checks the same bytes in process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/file_io.h"
#include "game/menu/PlayerData.h"

using namespace tetrapod;

namespace {

#if defined(__aarch64__)
constexpr const char* kProcessor = "arm64";
#elif defined(__x86_64__)
constexpr const char* kProcessor = "x86_64";
#else
constexpr const char* kProcessor = "other";
#endif

// Values that trip the usual portability faults: text bytes above 0x7f
// (plain char is unsigned on Arm), fractions and negative numbers, a
// remapping list, settings away from their defaults.
PlayerData sample(const std::string& writer) {
    PlayerData p;
    p.playername = "椅子 é " + writer;
    p.hostQuality = 3;
    p.versionnumber = 10203;
    p.supported = true;
    p.defaultchair = 6;
    p.gametime = 1234.5625f;
    p.racebesttime = 17.03125f;
    for (size_t i = 0; i < p.levelsbesttime.size(); ++i) p.levelsbesttime[i] = i % 3 ? 10.125f + float(i) * 0.5f : 0;
    p.languageselected = true;
    p.remapping = std::vector<std::string>(PlayerData::kRemapCount, R"({"bindings":[{"path":"<Keyboard>/ü"}]})");
    p.usersetting.fullscreen = false;
    p.usersetting.quality = 1;
    p.usersetting.musicvolume = 12.5f;
    p.usersetting.sensitivity = 0.5f;
    p.usersetting.inverty = true;
    p.usersetting.languageid = 2;
    return p;
}

std::string fileOf(const std::string& folder, const std::string& processor) {
    return folder + "/save-" + processor + ".sa";
}

}  // namespace

TEST(RecordPortability, ARecordFromAnotherProcessorLoadsWhole) {
    const char* folder = std::getenv("TETRAPOD_RECORD_EXCHANGE");
    if (!folder) {
        std::string error;
        auto back = PlayerData::deserialize(sample(kProcessor).serialize(), &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(*back, sample(kProcessor));
        return;
    }
    if (const char* other = std::getenv("TETRAPOD_RECORD_EXPECT")) {
        tp::FileRead f = tp::readRegularFile(fileOf(folder, other), 1u << 20);
        ASSERT_TRUE(f) << "no record from " << other << " in " << folder;
        std::string error;
        auto got = PlayerData::deserialize(f.bytes, &error);
        ASSERT_TRUE(got) << "the record written on " << other << " does not load on " << kProcessor << ": " << error;
        EXPECT_EQ(*got, sample(other));
    }
    ASSERT_TRUE(tp::writeFileAtomic(fileOf(folder, kProcessor), sample(kProcessor).serialize()));
}
