#include "game/menu/PlayerDataControl.h"

#include <cmath>
#include <limits>

#include "engine/core/application.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/net/LeaderBoard.h"

namespace tetrapod {
namespace {

constexpr int kCourseLevels = 12;
constexpr size_t kMaxSaveFileBytes = 1u << 20;  // a record is a few hundred bytes

// Leaderboard scores are whole milliseconds, rounded down.
int32_t toMilliseconds(float seconds) {
    float ms = std::floor(seconds * 1000.0f);
    if (!(ms >= 0.0f)) return 0;  // negative or NaN
    if (ms >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(ms);
}

// A record read from `path`, values sanitised; nullopt with *why set when the
// file is missing (*missing then true) or damaged.
std::optional<PlayerData> readRecord(const std::string& path, std::string* why, bool* missing) {
    tp::FileRead f = tp::readRegularFile(path, kMaxSaveFileBytes);
    *missing = f.status == tp::FileRead::Status::Missing;
    if (!f) {
        *why = f.reason;
        return std::nullopt;
    }
    auto rec = PlayerData::deserialize(f.bytes, why);
    if (!rec) return std::nullopt;
    for (const std::string& fix : rec->sanitize()) tp::Log::warning(path + ": out-of-range value replaced: " + fix);
    return rec;
}

}  // namespace

std::string PlayerDataControl::savePath() { return tp::joinPath(tp::Application::dataPath(), "/save.sa"); }
std::string PlayerDataControl::backupPath() { return tp::joinPath(tp::Application::dataPath(), "/savebackup.sa"); }

void PlayerDataControl::resetWhenWorldEnds() {
    // The record belongs to the world that loaded it: a new world starts afresh.
    if (tp::World* w = tp::World::current()) w->atEnd(&playerdata, [] { reset(); });
}

void PlayerDataControl::reset() {
    playerdata = PlayerData{};
    loaded = false;
    selectedlevel = 0;
    cameraSettingsChanged = nullptr;
    musicVolumeChanged = nullptr;
}

void PlayerDataControl::Load() {
    resetWhenWorldEnds();
    loaded = true;
    const std::string main = savePath();
    std::string why;
    bool missing = false;
    if (auto rec = readRecord(main, &why, &missing)) {
        playerdata = std::move(*rec);
        return;
    }
    // Without a main file the backup is not consulted: this is a first run.
    if (missing) {
        playerdata = PlayerData{};
        return;
    }
    // The next Save replaces the damaged file: move it aside first, whatever
    // it is, so nothing the player had is lost beyond recovery. A second
    // instance (saving off) leaves the folder alone.
    std::string kept = "left in place";
    if (tp::Application::ownsDataFolder()) {
        std::string err;
        std::string aside = tp::keepAside(main, &err);
        kept = aside.empty() ? "cannot keep it aside: " + err : "kept as " + aside;
    }
    tp::Log::warning("cannot load " + main + ": " + why + " (" + kept + "); trying the backup");
    const std::string backup = backupPath();
    if (auto rec = readRecord(backup, &why, &missing)) {
        playerdata = std::move(*rec);
        return;
    }
    tp::Log::warning("cannot load " + backup + ": " + why + "; starting a new record");
    playerdata = PlayerData{};
}

void PlayerDataControl::ensureLoaded() {
    if (!loaded) Load();
}

void PlayerDataControl::Save() {
    if (!loaded) {
        // Whatever changed in memory was made without the stored record;
        // writing it would replace the player's files with it.
        tp::Log::warning("saving the player record before it was loaded: loading it instead, files unchanged");
        Load();
        return;
    }
    if (!tp::Application::ownsDataFolder()) return;  // another instance saves; said once at the lock
    // Each file is replaced atomically, so a crash between or during the two
    // writes leaves every file with either its old or its new content. A failed
    // write is logged by writeFileAtomic and does not stop the caller; the
    // record in memory keeps its values and the next Save tries again.
    std::string bytes = playerdata.serialize();
    if (bytes.empty()) {
        tp::Log::error("cannot encode the player record");
        return;
    }
    tp::writeFileAtomic(savePath(), bytes);
    tp::writeFileAtomic(backupPath(), bytes);
}

void PlayerDataControl::setupforPlayerSetting() {
    ensureLoaded();
    const UserSetting& us = playerdata.usersetting;
    if (us.fullscreen) {
        tp::Resolution r = tp::Screen::currentResolution();
        tp::Screen::setResolution(r.width, r.height, tp::ScreenMode::FullScreenWindow);
    }
    tp::QualitySettings::setLevel(us.quality);
    if (musicVolumeChanged) musicVolumeChanged();
}

void PlayerDataControl::updatetimerecord(float time, int level) {
    ensureLoaded();
    if (level < 0 || level >= static_cast<int>(playerdata.levelsbesttime.size())) {
        tp::Log::error("updatetimerecord: level " + std::to_string(level) + " out of range");
        return;
    }
    if (!std::isfinite(time) || time <= 0) {
        tp::Log::error("updatetimerecord: invalid time " + std::to_string(time));
        return;
    }
    float& best = playerdata.levelsbesttime[static_cast<size_t>(level)];
    if (!(best == 0 || best > time)) return;  // an equal time is no improvement
    best = time;
    LeaderBoard::UpdateScore(toMilliseconds(time));
    updatetotaltime();
    Save();
}

void PlayerDataControl::updatetotaltime() {
    ensureLoaded();
    float sum = 0;
    for (int i = 0; i < kCourseLevels; ++i) {
        float t = playerdata.levelsbesttime[static_cast<size_t>(i)];
        if (t == 0) return;
        sum += t;
    }
    LeaderBoard::UpdateTT(toMilliseconds(sum));
}

void PlayerDataControl::updateracebesttime(float time) {
    ensureLoaded();
    if (!std::isfinite(time) || time <= 0) {
        tp::Log::error("updateracebesttime: invalid time " + std::to_string(time));
        return;
    }
    // A stored time of 4 s or less (the initial 0 included) counts as no time.
    if (time < playerdata.racebesttime || playerdata.racebesttime <= 4.0f) {
        playerdata.racebesttime = time;
        LeaderBoard::Update15MScore(toMilliseconds(time));
        Save();
    }
}

}  // namespace tetrapod
