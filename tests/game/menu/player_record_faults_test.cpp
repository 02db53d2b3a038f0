// The player record under faults: damaged and special files at save.sa, values
// out of range, a save before any load, two processes on one data folder and a
// process killed in the middle of its saves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "game/menu/PlayerDataControl.h"
#include "support/temp_dir.h"
#include "support/emulation.h"

using namespace tetrapod;
namespace fs = std::filesystem;

namespace {

class RecordFaults : public ::testing::Test {
protected:
    std::string dir;
    std::vector<std::string> warnings;
    int listener = 0;

    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = tp::testing::freshTempDir(std::string("record-faults-") + info->name());
        tp::Application::setDataPath(dir);
        tp::Log::setPrintToStderr(false);
        PlayerDataControl::reset();
        listener = tp::Log::addListener([this](tp::LogLevel l, std::string_view t) {
            if (l != tp::LogLevel::Info) warnings.emplace_back(t);
        });
    }
    void TearDown() override { tp::Log::removeListener(listener); }

    static PlayerData named(const std::string& n) {
        PlayerData p;
        p.playername = n;
        return p;
    }
    static void put(const std::string& path, const std::string& bytes) { ASSERT_TRUE(tp::writeFileAtomic(path, bytes)); }
    // The record a file holds; nullopt unless it is a whole, valid record.
    static std::optional<PlayerData> decode(const std::string& path) {
        tp::FileRead f = tp::readRegularFile(path, 1u << 20);
        return f ? PlayerData::deserialize(f.bytes) : std::nullopt;
    }
    bool logged(const std::string& part) const {
        for (const auto& w : warnings)
            if (w.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> tempFiles() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".tmp-") != std::string::npos) out.push_back(e.path().string());
        return out;
    }
};

// Waits for a child at most `limit`, then kills it; its exit status or -1.
int reap(pid_t pid, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(RecordFaults, DamagedOrSpecialMainFileIsKeptAsideAndTheBackupLoaded) {
    const std::string main = PlayerDataControl::savePath();
    const std::string backupBytes = named("backup").serialize();
    std::string flipped = named("main").serialize();
    flipped[flipped.size() / 2] ^= 0x04;
    const std::string huge((1u << 20) + 1, 'x');
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::string reason;     // in the log line
        mode_t keptType;        // what save.sa.damaged.N is afterwards
        std::string keptBytes;  // for regular files
        bool needsNonRoot = false;
    };
    std::vector<Case> cases = {
        {"folder", [&] { fs::create_directory(main); }, "not a regular file", S_IFDIR, ""},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(main.c_str(), 0644), 0); }, "not a regular file", S_IFIFO, ""},
        {"dangling link", [&] { fs::create_symlink(dir + "/nowhere", main); }, "dangling link", S_IFLNK, ""},
        {"over 1 MiB", [&] { put(main, huge); }, "too large: 1048577 bytes, limit 1 MiB", S_IFREG, huge},
        {"unreadable",
         [&] {
             put(main, named("main").serialize());
             ::chmod(main.c_str(), 0);
         },
         "permission denied", S_IFREG, named("main").serialize(), true},
        {"damaged bytes", [&] { put(main, flipped); }, "", S_IFREG, flipped},
    };
    put(PlayerDataControl::backupPath(), backupBytes);
    int kept = 0;  // every damaged load keeps its own numbered copy
    for (const auto& c : cases) {
        if (c.needsNonRoot && ::geteuid() == 0) continue;  // root reads anything
        warnings.clear();
        c.plant();
        PlayerDataControl::playerdata = named("stale");
        PlayerDataControl::Load();
        EXPECT_EQ(PlayerDataControl::playerdata.playername, "backup") << c.what;
        EXPECT_EQ(tp::readFile(PlayerDataControl::backupPath()), backupBytes) << c.what << ": backup untouched";
        const std::string aside = main + ".damaged." + std::to_string(++kept);
        struct stat st {};
        ASSERT_EQ(::lstat(aside.c_str(), &st), 0) << c.what;
        EXPECT_EQ(st.st_mode & S_IFMT, c.keptType) << c.what;
        if (c.keptType == S_IFREG) {
            ::chmod(aside.c_str(), 0644);
            EXPECT_EQ(tp::readFile(aside, 2u << 20), c.keptBytes) << c.what;
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(main))) << c.what << ": moved, not copied";
        EXPECT_TRUE(logged(c.reason) && logged("kept as " + aside)) << c.what;
    }
    // The next save writes fresh files and leaves every kept copy alone.
    PlayerDataControl::Save();
    EXPECT_EQ(decode(main), named("backup"));
    EXPECT_TRUE(fs::exists(fs::symlink_status(main + ".damaged." + std::to_string(kept))));
}

TEST_F(RecordFaults, OutOfRangeValuesAreReplacedOnLoadAndLogged) {
    PlayerData bad;
    for (int i = 0; i < 12; ++i) bad.levelsbesttime[size_t(i)] = 20.0f + float(i);
    bad.levelsbesttime[5] = NAN;  // would never be beaten
    bad.levelsbesttime[7] = -3;   // would make the total smaller
    bad.levelsbesttime[40] = INFINITY;
    bad.racebesttime = NAN;
    bad.gametime = -1;
    bad.usersetting.quality = -7;
    bad.usersetting.languageid = 99;
    bad.usersetting.musicvolume = 1000;
    bad.usersetting.soundvolume = NAN;
    bad.usersetting.sensitivity = -2;
    put(PlayerDataControl::savePath(), bad.serialize());

    PlayerData expect = bad;
    expect.levelsbesttime[5] = expect.levelsbesttime[7] = expect.levelsbesttime[40] = 0;
    expect.racebesttime = 0;
    expect.gametime = 0;
    expect.usersetting = UserSetting{};
    expect.usersetting.fullscreen = bad.usersetting.fullscreen;
    PlayerDataControl::Load();
    EXPECT_EQ(PlayerDataControl::playerdata, expect);
    for (const char* field : {"levelsbesttime[5]", "levelsbesttime[7]", "levelsbesttime[40]", "racebesttime",
                              "gametime", "quality -7", "languageid 99", "musicvolume", "soundvolume", "sensitivity"})
        EXPECT_TRUE(logged(field)) << field;
    EXPECT_EQ(warnings.size(), 10u) << "one line per replaced value";

    // A replaced time is "no time yet": the next finish counts.
    PlayerDataControl::updatetimerecord(30.0f, 5);
    EXPECT_EQ(PlayerDataControl::playerdata.levelsbesttime[5], 30.0f);
    EXPECT_EQ(decode(PlayerDataControl::savePath())->levelsbesttime[5], 30.0f);

    // A record within its rules loads untouched and silently.
    warnings.clear();
    PlayerDataControl::Load();
    EXPECT_TRUE(warnings.empty());
}

TEST_F(RecordFaults, SavingBeforeAnyLoadKeepsTheFiles) {
    const std::string mainBytes = named("main").serialize(), backupBytes = named("backup").serialize();
    put(PlayerDataControl::savePath(), mainBytes);
    put(PlayerDataControl::backupPath(), backupBytes);

    // A key rebinding that edits the blank in-memory record and saves.
    PlayerDataControl::playerdata.remapping = std::vector<std::string>(10, "x");
    PlayerDataControl::Save();
    EXPECT_EQ(tp::readFile(PlayerDataControl::savePath()), mainBytes);
    EXPECT_EQ(tp::readFile(PlayerDataControl::backupPath()), backupBytes);
    EXPECT_EQ(PlayerDataControl::playerdata, named("main")) << "the stored record is loaded instead";
    EXPECT_TRUE(logged("before it was loaded"));

    // The record's own operations load first, then change and save.
    PlayerDataControl::reset();
    PlayerDataControl::updatetimerecord(12.5f, 3);
    auto saved = decode(PlayerDataControl::savePath());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->playername, "main");
    EXPECT_EQ(saved->levelsbesttime[3], 12.5f);
}

TEST_F(RecordFaults, SecondProcessOnTheFolderSavesNothingAndSaysSoOnce) {
    // Both children take their lock, report it, then save as fast as they can
    // for a moment once the parent lets them go.
    int status[2], go[2];
    ASSERT_EQ(::pipe(status), 0);
    ASSERT_EQ(::pipe(go), 0);
    pid_t kids[2];
    for (int k = 0; k < 2; ++k) {
        kids[k] = ::fork();
        ASSERT_GE(kids[k], 0);
        if (kids[k] == 0) {
            ::close(go[1]);
            int offLines = 0;
            tp::Log::addListener([&](tp::LogLevel, std::string_view t) {
                if (t.find("saving is off") != std::string_view::npos) ++offLines;
            });
            tp::Application::setDataPath(dir);  // this process's own lock
            PlayerDataControl::reset();
            PlayerDataControl::Load();
            char owns = tp::Application::ownsDataFolder() ? 'L' : 'S';
            if (::write(status[1], &owns, 1) != 1) ::_exit(1);
            char c;
            (void)!::read(go[0], &c, 1);  // returns at the parent's close
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
            for (int n = 0; std::chrono::steady_clock::now() < until && n < 5000; ++n) {
                PlayerDataControl::playerdata.playername = "child" + std::to_string(k) + "-" + std::to_string(n);
                PlayerDataControl::Save();
                PlayerDataControl::Load();
            }
            ::_exit(owns == 'L' ? (offLines == 0 ? 10 : 1) : (offLines == 1 ? 20 : 2));
        }
    }
    ::close(status[1]);
    ::close(go[0]);
    std::string seen;
    char c;
    while (seen.size() < 2 && ::read(status[0], &c, 1) == 1) seen += c;
    ::close(go[1]);
    ::close(status[0]);
    int codes = reap(kids[0], std::chrono::seconds(10)) + reap(kids[1], std::chrono::seconds(10));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, "LS") << "exactly one owner";
    EXPECT_EQ(codes, 30) << "the owner saved quietly, the other said once that saving is off";
    auto a = decode(PlayerDataControl::savePath()), b = decode(PlayerDataControl::backupPath());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->playername.substr(0, 5), "child");
    EXPECT_TRUE(tempFiles().empty());
}

TEST_F(RecordFaults, ProcessKilledWhileSavingLeavesLoadableFiles) {
    // Kill a saving process at varied moments: whatever it left is each file
    // wholly old or wholly new, and the next owner clears its temporary files.
    for (int round = 0; round < 6; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            tp::Application::setDataPath(dir);
            PlayerDataControl::reset();
            PlayerDataControl::Load();
            for (int n = 0; n < 100000; ++n) {
                PlayerDataControl::playerdata.playername = std::string(size_t(n % 300), 'a' + char(round));
                PlayerDataControl::Save();
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + 11 * round));
        ::kill(pid, SIGKILL);
        EXPECT_EQ(reap(pid, std::chrono::seconds(5)), -1);
        for (const std::string& f : {PlayerDataControl::savePath(), PlayerDataControl::backupPath()})
            if (fs::exists(f)) {
                EXPECT_TRUE(decode(f)) << f << " after round " << round;
            }
    }
    EXPECT_TRUE(fs::exists(PlayerDataControl::savePath()));
    // The next process to own the folder removes what the killed ones left.
    tp::Application::setDataPath(dir);
    ASSERT_TRUE(tp::Application::ownsDataFolder());
    EXPECT_TRUE(tempFiles().empty());
}
