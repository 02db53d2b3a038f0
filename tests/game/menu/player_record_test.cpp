// The saved player record: first run, fallbacks, crash and write-failure
// safety, best-time rules with their leaderboard reports, settings effects.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/event_stream.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/object_graph.h"
#include "game/menu/PlayerDataControl.h"
#include "support/temp_dir.h"

using namespace tetrapod;
namespace fs = std::filesystem;

namespace {

// Every test works on one shared static record, so the fixture gives each its own data folder and
// catches what an operation leaves outside the record: events from the stream and errors from the
// log. A test can then check memory, files, reports and logged failures after a single call.
class PlayerRecord : public ::testing::Test {
protected:
    std::string dir;
    std::vector<nlohmann::json> events;  // leaderboard and screen events in order
    std::vector<std::string> errors;
    // Handles for detaching the two lambdas registered in SetUp. Both capture this, so they must
    // be gone before the fixture object is destroyed.
    int sink = 0, listener = 0;

    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name is part of the folder name, so two tests of this fixture do not meet in
        // the same save files.
        dir = tp::testing::freshTempDir(std::string("record-") + info->name());
        tp::Application::setDataPath(dir);
        tp::Application::setDisplay(std::make_shared<tp::DisplayBackend>());
        tp::Log::setPrintToStderr(false);
        // A fresh process that has read its (empty) data folder.
        PlayerDataControl::reset();
        // Runs after setDataPath, so it looks in the new folder, and before the sink and listener
        // are attached, so nothing it reports can enter events or errors and upset the exact
        // counts below.
        PlayerDataControl::Load();
        sink = tp::EventStream::addSink([this](const std::string& line) {
            auto j = nlohmann::json::parse(line);
            // Other kinds of event are dropped, which lets tests check events.size() and
            // events.empty() without knowing what else the engine emits.
            if (j["event"] == "leaderboard" || j["event"] == "screen_mode" || j["event"] == "quality")
                events.push_back(j);
        });
        listener = tp::Log::addListener([this](tp::LogLevel l, std::string_view t) {
            // Lower log levels are ignored, so errors.size() counts failures alone.
            if (l == tp::LogLevel::Error) errors.emplace_back(t);
        });
    }
    void TearDown() override {
        tp::EventStream::removeSink(sink);
        tp::Log::removeListener(listener);
        // Tests install hooks that capture their local counters by reference. The hooks are static
        // and outlive the test, so a later call through one left here would write to a dead stack
        // frame.
        PlayerDataControl::cameraSettingsChanged = nullptr;
        PlayerDataControl::musicVolumeChanged = nullptr;
    }

    // Reduces each leaderboard event to its call and score, in order of arrival, so that other
    // fields do not affect comparisons. An event without a score gets -1, which no expected report
    // uses.
    std::vector<nlohmann::json> leaderboard() const {
        std::vector<nlohmann::json> out;
        for (auto& e : events)
            if (e["event"] == "leaderboard") out.push_back({{"call", e["call"]}, {"score", e.value("score", -1)}});
        return out;
    }
    // Builds the same two-key object as leaderboard(), so that lists of both can be compared with
    // ==.
    static nlohmann::json report(const char* call, int score) { return {{"call", call}, {"score", score}}; }

    // A record for round trips. All its settings differ from the first-run values, so a setting
    // that is dropped on the way comes back as its default and shows. The fractions are exact in
    // binary, so == on floats is fair here.
    static PlayerData fullRecord() {
        PlayerData p;
        p.playername = "Zoë 椅子の人 🪑";
        p.hostQuality = 3;
        p.versionnumber = 10203;
        p.supported = true;
        p.defaultchair = 7;
        p.gametime = 1234.5f;
        p.racebesttime = 9.25f;
        // Gives every slot its own value, from 10 in slot 0 to 16.125 in slot 49, so shifted or
        // swapped entries are noticed.
        for (size_t i = 0; i < p.levelsbesttime.size(); ++i) p.levelsbesttime[i] = 10.0f + 0.125f * float(i);
        p.languageselected = true;
        p.remapping = std::vector<std::string>(10);
        // Entry 4 stays empty to cover an empty text between filled ones. The others carry quotes,
        // braces and angle brackets that must survive storage unchanged.
        for (int k = 0; k < 10; ++k)
            (*p.remapping)[k] = k == 4 ? "" : R"({"bindings":[{"action":"A)" + std::to_string(k) +
                                                R"(","id":"0f3a","path":"<Keyboard>/q","interactions":"","processors":""}]})";
        p.usersetting = {false, 1, 80, 12.5f, true, 3.5f, true, true, 2};
        return p;
    }
    // Everything but the name keeps its default, so the name alone tells which file a record came
    // from.
    static PlayerData recordNamed(const std::string& n) {
        PlayerData p;
        p.playername = n;
        return p;
    }
    // Puts bytes on disk without going through Save, which is how the tests create damaged or
    // mismatched files. A failed ASSERT here leaves only this helper; the calling test still runs
    // on.
    void writeRaw(const std::string& path, const std::string& bytes) { ASSERT_TRUE(tp::writeFileAtomic(path, bytes)); }
    // Overwrites the record in memory before loading, so a Load that changes nothing would return
    // "stale" instead of passing by luck. The record in memory is replaced, so callers must copy
    // it first if they still need it.
    static PlayerData loaded() {
        PlayerDataControl::playerdata = recordNamed("stale");
        PlayerDataControl::Load();
        return PlayerDataControl::playerdata;
    }
};

}  // namespace

TEST_F(PlayerRecord, FirstRunMakesNewRecordAndSaveWritesTwoIdenticalFiles) {
    PlayerData p = loaded();
    EXPECT_EQ(p.playername, "unnamed");
    EXPECT_EQ(p.versionnumber, 10000);
    EXPECT_EQ(p.defaultchair, 0);
    EXPECT_EQ(p.racebesttime, 0);
    EXPECT_EQ(p.levelsbesttime.size(), 50u);
    for (float t : p.levelsbesttime) EXPECT_EQ(t, 0);
    EXPECT_FALSE(p.languageselected);
    EXPECT_FALSE(p.remapping.has_value());
    EXPECT_EQ(p.usersetting, (UserSetting{true, 2, 25, 50, false, 2, false, false, -1}));
    EXPECT_FALSE(tp::fileExists(PlayerDataControl::savePath())) << "Load never saves";

    PlayerDataControl::Save();
    auto main = tp::readFile(PlayerDataControl::savePath());
    auto backup = tp::readFile(PlayerDataControl::backupPath());
    ASSERT_TRUE(main && backup);
    EXPECT_EQ(*main, *backup);
    EXPECT_EQ(fs::path(PlayerDataControl::savePath()).filename(), "save.sa");
    EXPECT_EQ(fs::path(PlayerDataControl::backupPath()).filename(), "savebackup.sa");
    EXPECT_EQ(fs::path(PlayerDataControl::savePath()).parent_path(), fs::path(dir));
}

TEST_F(PlayerRecord, FullRecordRoundTripsThroughTheFiles) {
    PlayerData absent = fullRecord();
    absent.remapping.reset();
    // The second pass has no binding list at all. That state must come back as absent, not as an
    // empty list or ten empty texts.
    for (const PlayerData& p : {fullRecord(), absent}) {
        PlayerDataControl::playerdata = p;
        PlayerDataControl::Save();
        EXPECT_EQ(loaded(), p);
        EXPECT_LE(fs::file_size(PlayerDataControl::savePath()), 4096u);
    }
    // A stored binding array of another size is read as exactly ten entries.
    PlayerData shortMap = recordNamed("short");
    shortMap.remapping = std::vector<std::string>{"a", "b"};
    // Replaces the main file only. The backup still holds the record without a list from the last
    // pass above, so falling back to it would fail at the check that remapping is present.
    writeRaw(PlayerDataControl::savePath(), shortMap.serialize());
    PlayerData p = loaded();
    ASSERT_TRUE(p.remapping);
    EXPECT_EQ(p.remapping->size(), 10u);
    // Stored entries keep their places and the missing ones, here 2 to 9, are filled with empty
    // texts.
    EXPECT_EQ((*p.remapping)[1], "b");
    EXPECT_EQ((*p.remapping)[9], "");
}

TEST_F(PlayerRecord, SaveFileNamesEveryClassMemberAndTypeInOrder) {
    using tp::MemberType;
    using Layout = std::vector<std::pair<std::string, MemberType>>;
    // Lists name and type of each member in stored order, so one comparison catches a renamed,
    // retyped, added, removed or moved member. Values and array lengths are not part of it.
    auto layout = [](const tp::GraphRecord& r) {
        Layout l;
        for (const auto& m : r.members) l.emplace_back(m.name, m.value.type);
        return l;
    };
    // Read with the general graph reader and not with PlayerData::deserialize. A member renamed in
    // both the writer and the reader of PlayerData would still round-trip, yet files already on
    // disk would no longer match; this test sees that.
    tp::GraphReadResult g = tp::readObjectGraph(fullRecord().serialize());
    ASSERT_TRUE(g) << g.error;
    EXPECT_EQ(g.root->className, "PlayerData");
    Layout player = {{"playername", MemberType::Text},       {"hostQuality", MemberType::Int32},
                     {"versionnumber", MemberType::Int32},   {"supported", MemberType::Bool},
                     {"defaultchair", MemberType::Int32},    {"gametime", MemberType::Float32},
                     {"racebesttime", MemberType::Float32},  {"levelsbesttime", MemberType::FloatArray},
                     {"languageselected", MemberType::Bool}, {"remapping", MemberType::TextArray},
                     {"usersetting", MemberType::Record}};
    EXPECT_EQ(layout(*g.root), player);
    const tp::GraphRecord& us = *g.root->find("usersetting")->record;
    EXPECT_EQ(us.className, "UserSetting");
    Layout setting = {{"fullscreen", MemberType::Bool},    {"quality", MemberType::Int32},
                      {"musicvolume", MemberType::Float32}, {"soundvolume", MemberType::Float32},
                      {"isautocentrey", MemberType::Bool},  {"sensitivity", MemberType::Float32},
                      {"invertx", MemberType::Bool},        {"inverty", MemberType::Bool},
                      {"languageid", MemberType::Int32}};
    EXPECT_EQ(layout(us), setting);
    // The layout holds only types, so the array lengths need checks of their own.
    EXPECT_EQ(g.root->find("levelsbesttime")->floats->size(), 50u);
    EXPECT_EQ(g.root->find("remapping")->texts->size(), 10u);
}

TEST_F(PlayerRecord, LoadFallsBackToBackupOnlyWhenTheMainFileFails) {
    const std::string good = recordNamed("main").serialize();
    const std::string backupGood = recordNamed("backup").serialize();
    std::string flipped = good;
    // Flips a single bit in the middle and keeps the length, so the damage cannot be noticed from
    // the file size.
    flipped[flipped.size() / 2] ^= 0x04;
    // A file that reads without error but holds another class.
    tp::GraphRecord other;
    other.className = "UserSetting";
    other.add("fullscreen", tp::GraphValue::ofBool(true));
    const std::string notARecord = tp::writeObjectGraph(other);
    // Marks a file that is not created at all. An empty string cannot serve for this, because an
    // empty file is a case of its own with another result: it falls back to the backup, while a
    // missing main file does not.
    const std::string std_missing = "<missing>";

    struct Case { const char* what; std::string main, backup, expectName; };
    std::vector<Case> cases = {
        {"both good: main wins", good, backupGood, "main"},
        {"damaged main, good backup", flipped, backupGood, "backup"},
        {"truncated main, good backup", good.substr(0, good.size() - 3), backupGood, "backup"},
        {"empty main, good backup", "", backupGood, "backup"},
        {"main of another class, good backup", notARecord, backupGood, "backup"},
        {"missing main, good backup: backup ignored", std_missing, backupGood, "unnamed"},
        {"damaged main, no backup", flipped, std_missing, "unnamed"},
        {"damaged main, damaged backup", flipped, "garbage", "unnamed"},
    };
    for (const auto& c : cases) {
        // Both files go first, so a case that leaves one out does not find the file of the case
        // before.
        tp::removeFile(PlayerDataControl::savePath());
        tp::removeFile(PlayerDataControl::backupPath());
        if (c.main != std_missing) writeRaw(PlayerDataControl::savePath(), c.main);
        if (c.backup != std_missing) writeRaw(PlayerDataControl::backupPath(), c.backup);
        const std::string kept = PlayerDataControl::savePath() + ".damaged.1";
        // Without this a copy kept by an earlier case could satisfy the check below, or turn up in
        // a case that expects none.
        tp::removeFile(kept);
        PlayerData p = loaded();
        EXPECT_EQ(p.playername, c.expectName) << c.what;
        if (c.expectName == "unnamed") {
            // "unnamed" is also the default name, so the whole record is compared to prove that
            // nothing from a damaged file slipped into the new one.
            EXPECT_EQ(p, PlayerData{}) << c.what;
        }
        // A main file that exists but fails is moved aside before any save replaces it.
        bool mainFailed = c.main != std_missing && c.main != good;
        EXPECT_EQ(tp::readFile(kept), mainFailed ? std::optional<std::string>(c.main) : std::nullopt) << c.what;
        if (c.backup != std_missing) {
            // Holds for a damaged backup as well: "garbage" must still be there after Load.
            EXPECT_EQ(tp::readFile(PlayerDataControl::backupPath()), c.backup) << c.what << ": backup untouched";
        }
    }
}

TEST_F(PlayerRecord, CrashDuringOrBetweenTheWritesKeepsAReadableRecord) {
    PlayerDataControl::playerdata = recordNamed("old");
    // Both files now hold "old", the starting point for the interrupted saves imitated below by
    // placing files by hand.
    PlayerDataControl::Save();

    // Crash while writing the main file: only a partial temporary exists.
    std::string fresh = recordNamed("new").serialize();
    // Half a record under a temporary name beside the intact main file. Load must read the main
    // file and pay no attention to the leftover.
    writeRaw(PlayerDataControl::savePath() + ".tmp-1-0", fresh.substr(0, fresh.size() / 2));
    EXPECT_EQ(loaded().playername, "old");

    // Crash after the main write, before the backup write: backup is old.
    writeRaw(PlayerDataControl::savePath(), fresh);
    // The two files disagree but both are readable. The main file wins without any comparison
    // against the backup.
    EXPECT_EQ(loaded().playername, "new");

    // Main written, backup never written (first save interrupted).
    tp::removeFile(PlayerDataControl::backupPath());
    EXPECT_EQ(loaded().playername, "new");
    // The next save brings both files back in step.
    PlayerDataControl::Save();
    EXPECT_EQ(tp::readFile(PlayerDataControl::backupPath()), tp::readFile(PlayerDataControl::savePath()));
}

TEST_F(PlayerRecord, WriteFailureIsLoggedAndTheOperationGoesOn) {
    // The main file's place is taken by a folder: that write fails, the backup still lands.
    fs::create_directories(PlayerDataControl::savePath());
    // 20.5 s over a stored 0 is an improvement, so this call updates the record, saves and reports
    // 20500 ms. The failed main write must hold up none of these.
    PlayerDataControl::updatetimerecord(20.5f, 2);
    EXPECT_EQ(PlayerDataControl::playerdata.levelsbesttime[2], 20.5f);
    EXPECT_EQ(leaderboard(), std::vector<nlohmann::json>{report("UpdateScore", 20500)});
    // One error for the main file. A second would mean that the backup write failed too.
    EXPECT_EQ(errors.size(), 1u);
    auto backup = tp::readFile(PlayerDataControl::backupPath());
    ASSERT_TRUE(backup);
    // Parsed directly, because Load looks at the main file's path first.
    EXPECT_EQ(PlayerData::deserialize(*backup)->levelsbesttime[2], 20.5f);

    // The whole data folder unusable (its path runs through a plain file).
    std::string blocker = dir + "/blocker";
    writeRaw(blocker, "x");
    // A plain file cannot have children, so neither save file can be created below it and both
    // writes of every save fail.
    tp::Application::setDataPath(blocker + "/data");
    // Drops the error from the first half, so the count of 4 below covers just two saves of two
    // files each: one from updateracebesttime and one from applyUserSetting.
    errors.clear();
    PlayerDataControl::updateracebesttime(12.0f);
    UserSetting changed;
    changed.musicvolume = 70;
    int hooks = 0;
    PlayerDataControl::musicVolumeChanged = [&] { ++hooks; };
    PlayerDataControl::playerdata.applyUserSetting(changed);
    EXPECT_EQ(PlayerDataControl::playerdata.racebesttime, 12.0f);
    EXPECT_EQ(PlayerDataControl::playerdata.usersetting.musicvolume, 70);
    EXPECT_EQ(hooks, 1) << "applyUserSetting finishes after the failed save";
    EXPECT_EQ(errors.size(), 4u) << "two failed writes per save";
    // The UpdateScore report of the first half is still in the list, so only the last entry is
    // compared.
    EXPECT_EQ(leaderboard().back(), report("Update15MScore", 12000));
}

TEST_F(PlayerRecord, LevelBestTimeRulesAndMillisecondReports) {
    auto& best = PlayerDataControl::playerdata.levelsbesttime;
    struct Step { float time; int level; float expectBest; int expectReport; };  // -1: no report
    // The steps run on one record, so their order matters: the first four all work on slot 0.
    // Reports are cut to whole milliseconds: 1.0009 s is 1000.9 ms and gives 1000. 35.1f is really
    // about 35.0999985, so cutting a double product would give 35099; the float product rounds to
    // 35100 first.
    std::vector<Step> steps = {
        {35.2f, 0, 35.2f, 35200},  // over a stored 0
        {35.2f, 0, 35.2f, -1},     // equal is no improvement
        {40.0f, 0, 35.2f, -1},     // slower
        {35.1f, 0, 35.1f, 35100},  // faster
        {0.5f, 3, 0.5f, 500},
        {1.0009f, 5, 1.0009f, 1000},  // rounded down
        {7.0f, 49, 7.0f, 7000},       // last slot
    };
    for (const auto& s : steps) {
        events.clear();
        PlayerDataControl::updatetimerecord(s.time, s.level);
        EXPECT_EQ(best[static_cast<size_t>(s.level)], s.expectBest) << s.time;
        if (s.expectReport < 0) {
            EXPECT_TRUE(leaderboard().empty()) << s.time;
        } else {
            // The list must hold exactly one entry, so this also shows that no total is sent while
            // most of the course has no time.
            EXPECT_EQ(leaderboard(), std::vector<nlohmann::json>{report("UpdateScore", s.expectReport)}) << s.time;
        }
    }
    EXPECT_EQ(loaded().levelsbesttime, best) << "every improvement is saved";

    // Out-of-range levels and nonsense times change nothing.
    PlayerData before = PlayerDataControl::playerdata;
    events.clear();
    // Levels -1 and 50 lie just outside the 50 slots. The three bad times go to slot 1, which
    // still holds 0 and would accept any real time. NaN compares false with everything, so a plain
    // "not faster" test does not reliably catch it.
    for (auto [t, l] : std::vector<std::pair<float, int>>{{1, -1}, {1, 50}, {NAN, 1}, {-2, 1}, {0, 1}})
        PlayerDataControl::updatetimerecord(t, l);
    EXPECT_EQ(PlayerDataControl::playerdata, before);
    EXPECT_TRUE(leaderboard().empty());
    // One error for each rejected call. The list was not cleared before, so the accepted and the
    // slower times above must have logged nothing.
    EXPECT_EQ(errors.size(), 5u);
}

TEST_F(PlayerRecord, TotalIsReportedOnlyWhenAllTwelveLevelsHaveATime) {
    PlayerDataControl::updatetimerecord(99.0f, 20);  // beyond the course: never part of the total
    // Fills slots 0 to 10 with 10, 10.25 and so on up to 12.5, which leaves slot 11 as the only
    // gap in the course.
    for (int level = 0; level < 11; ++level) PlayerDataControl::updatetimerecord(10.0f + 0.25f * float(level), level);
    for (const auto& e : leaderboard()) EXPECT_EQ(e["call"], "UpdateScore");
    events.clear();
    // Asking for the total directly is held back by the gap too, not just the request made after a
    // new level time.
    PlayerDataControl::updatetotaltime();
    EXPECT_TRUE(leaderboard().empty());

    PlayerDataControl::updatetimerecord(12.5f, 11);
    // 11 x 10 + 0.25 x (0 + ... + 10) + 12.5 = 110 + 13.75 + 12.5
    std::vector<nlohmann::json> want = {report("UpdateScore", 12500), report("UpdateTT", 136250)};
    EXPECT_EQ(leaderboard(), want);
    events.clear();
    // Half a second faster on one level lowers the total by 500, from 136250 to 135750. The
    // level's own report comes before the total.
    PlayerDataControl::updatetimerecord(12.0f, 11);
    want = {report("UpdateScore", 12000), report("UpdateTT", 135750)};
    EXPECT_EQ(leaderboard(), want);
}

TEST_F(PlayerRecord, RaceBestTimeRules) {
    struct Case { float stored, time, expectStored; int expectReport; };
    std::vector<Case> cases = {
        {0, 12, 12, 12000},      // initial 0
        {3.5f, 12, 12, 12000},   // a stored 4 s or less counts as no time, even if slower
        {4.0f, 30, 30, 30000},
        {10, 12, 10, -1},
        {10, 10, 10, -1},
        {10, 9.5f, 9.5f, 9500},
    };
    for (const auto& c : cases) {
        // Set straight in memory, so each case starts from its own stored time whatever the case
        // before left behind.
        PlayerDataControl::playerdata.racebesttime = c.stored;
        events.clear();
        PlayerDataControl::updateracebesttime(c.time);
        EXPECT_EQ(PlayerDataControl::playerdata.racebesttime, c.expectStored) << c.stored << " " << c.time;
        if (c.expectReport < 0) {
            EXPECT_TRUE(leaderboard().empty());
        } else {
            EXPECT_EQ(leaderboard(), std::vector<nlohmann::json>{report("Update15MScore", c.expectReport)});
            // Reads the file again, since the check on memory above would pass even without a
            // save.
            EXPECT_EQ(loaded().racebesttime, c.expectStored) << "saved";
        }
    }
}

TEST_F(PlayerRecord, ApplyUserSettingSwitchesScreenModeAndSaves) {
    int camera = 0, music = 0;
    PlayerDataControl::cameraSettingsChanged = [&] { ++camera; };
    PlayerDataControl::musicVolumeChanged = [&] { ++music; };
    PlayerData& p = PlayerDataControl::playerdata;

    // Starts from the current settings and changes four of them, so the equality checks below also
    // cover those that must stay as they were.
    UserSetting windowed = p.usersetting;
    windowed.fullscreen = false;
    windowed.quality = 0;
    windowed.sensitivity = 4.5f;
    windowed.languageid = 2;
    p.applyUserSetting(windowed);
    // Leaving full screen gives a window of fixed size, 1280 x 720, whatever the display offers.
    EXPECT_EQ(tp::Screen::width(), 1280);
    EXPECT_EQ(tp::Screen::height(), 720);
    EXPECT_FALSE(tp::Screen::fullScreen());
    EXPECT_EQ(tp::QualitySettings::level(), 0);
    EXPECT_EQ(p.usersetting, windowed);
    // loaded() refills the record that p refers to. The file holds the same settings, so the next
    // step still starts from them.
    EXPECT_EQ(loaded().usersetting, windowed) << "saved";
    EXPECT_EQ(camera, 1);
    EXPECT_EQ(music, 1);

    UserSetting full = windowed;
    // Only the screen mode differs from the stored settings, so exactly one of the two display
    // events may appear.
    full.fullscreen = true;
    events.clear();
    p.applyUserSetting(full);
    tp::Resolution display = tp::Screen::currentResolution();
    EXPECT_TRUE(tp::Screen::fullScreen());
    EXPECT_EQ(tp::Screen::width(), display.width);
    EXPECT_EQ(tp::Screen::height(), display.height);
    ASSERT_EQ(events.size(), 1u) << "quality unchanged: not set again";
    EXPECT_EQ(events[0]["event"], "screen_mode");

    events.clear();
    p.applyUserSetting(full);
    EXPECT_TRUE(events.empty()) << "unchanged screen settings are not re-applied";
    // Three calls, three notifications: the hooks run on each apply, even when nothing changed,
    // unlike the screen mode and the quality.
    EXPECT_EQ(camera, 3);
    EXPECT_EQ(music, 3);
}

TEST_F(PlayerRecord, SetupAppliesStoredDisplayAndAudio) {
    int music = 0;
    PlayerDataControl::musicVolumeChanged = [&] { ++music; };
    PlayerData& p = PlayerDataControl::playerdata;

    // A size that applyUserSetting would not choose. If setup switched to the 1280 x 720 window,
    // the width check below would show it.
    tp::Screen::setResolution(800, 600, tp::ScreenMode::Windowed);
    p.usersetting.fullscreen = false;
    p.usersetting.quality = 3;
    PlayerDataControl::setupforPlayerSetting();
    EXPECT_EQ(tp::Screen::width(), 800) << "a stored windowed mode changes nothing";
    EXPECT_FALSE(tp::Screen::fullScreen());
    // Quality is applied from the record even though the windowed mode is left alone.
    EXPECT_EQ(tp::QualitySettings::level(), 3);
    EXPECT_EQ(music, 1);

    p.usersetting.fullscreen = true;
    // Here the stored mode is acted on: full screen at the width of the display. The music hook
    // runs at each setup, whichever mode is stored.
    PlayerDataControl::setupforPlayerSetting();
    EXPECT_TRUE(tp::Screen::fullScreen());
    EXPECT_EQ(tp::Screen::width(), tp::Screen::currentResolution().width);
    EXPECT_EQ(music, 2);

    PlayerDataControl::setSelectedLevel(7);
    EXPECT_EQ(PlayerDataControl::selectedlevel, 7);
}

TEST_F(PlayerRecord, TheRecordLoadedInAWorldIsForgottenWhenThatWorldEnds) {
    tetrapod::PlayerDataControl::playerdata.playername = "Ada";
    tetrapod::PlayerDataControl::Save();
    {
        // Still alive when w ends, so what is tested is the end of the world that loaded the
        // record, not the end of the last world.
        tp::World survivor;
        {
            tp::World w;
            // Makes w the current world while Load runs, which ties the record to it. Declared
            // after w, so the scope is left before w is destroyed.
            tp::WorldScope scope(w);
            tetrapod::PlayerDataControl::Load();
            EXPECT_EQ(tetrapod::PlayerDataControl::playerdata.playername, "Ada");
        }
        // The next world starts with a fresh record, not the one left behind.
        EXPECT_EQ(tetrapod::PlayerDataControl::playerdata.playername, "unnamed");
    }
    // The saved files are untouched.
    tetrapod::PlayerDataControl::Load();
    // Only the copy in memory was forgotten; loading again brings the name back from disk.
    EXPECT_EQ(tetrapod::PlayerDataControl::playerdata.playername, "Ada");
    tetrapod::PlayerDataControl::reset();
}
