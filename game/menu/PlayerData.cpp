/*
 * Converts the player record to and from save-file bytes, repairs its values and puts changed
 * settings into effect. Writing and reading share one schema, in which the settings are nested.
 * When a file is loaded, PlayerDataControl calls deserialize first, which rejects bytes that do
 * not fit the layout, and then sanitize, which replaces single bad values and keeps the rest.
 * applyUserSetting works on a record in memory and then saves and notifies the listeners.
 */
#include "game/menu/PlayerData.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <type_traits>

#include "engine/core/application.h"
#include "engine/storage/record_schema.h"
#include "game/menu/PlayerDataControl.h"

namespace tetrapod {
namespace {

// Member order is the file order; changing it makes older files unreadable.
const tp::RecordSchema<UserSetting>& userSettingSchema() {
    // Built on the first call and shared afterwards; playerDataSchema takes a reference to it
    // while building its own.
    static const tp::RecordSchema<UserSetting> s = [] {
        tp::RecordSchema<UserSetting> r("UserSetting");
        r.member("fullscreen", &UserSetting::fullscreen)
            .member("quality", &UserSetting::quality)
            .member("musicvolume", &UserSetting::musicvolume)
            .member("soundvolume", &UserSetting::soundvolume)
            .member("isautocentrey", &UserSetting::isautocentrey)
            .member("sensitivity", &UserSetting::sensitivity)
            .member("invertx", &UserSetting::invertx)
            .member("inverty", &UserSetting::inverty)
            .member("languageid", &UserSetting::languageid);
        return r;
    }();
    return s;
}

const tp::RecordSchema<PlayerData>& playerDataSchema() {
    static const tp::RecordSchema<PlayerData> s = [] {
        tp::RecordSchema<PlayerData> r("PlayerData");
        r.member("playername", &PlayerData::playername)
            .member("hostQuality", &PlayerData::hostQuality)
            .member("versionnumber", &PlayerData::versionnumber)
            .member("supported", &PlayerData::supported)
            .member("defaultchair", &PlayerData::defaultchair)
            .member("gametime", &PlayerData::gametime)
            .member("racebesttime", &PlayerData::racebesttime)
            .member("levelsbesttime", &PlayerData::levelsbesttime)
            .member("languageselected", &PlayerData::languageselected)
            .member("remapping", &PlayerData::remapping)
            .member("usersetting", &PlayerData::usersetting, userSettingSchema());
        return r;
    }();
    return s;
}

// Full screen takes the current display resolution, while windowed mode goes to a fixed size and
// does not restore an earlier one.
void applyFullScreen(bool on) {
    if (on) {
        tp::Resolution r = tp::Screen::currentResolution();
        tp::Screen::setResolution(r.width, r.height, tp::ScreenMode::FullScreenWindow);
    } else {
        tp::Screen::setResolution(1280, 720, tp::ScreenMode::Windowed);
    }
}

// Leaves a value inside lo..hi, both ends included, untouched. Otherwise it notes the old and new
// value and then overwrites it, so the text must be built first: a racebesttime of -3 gives
// "racebesttime -3 -> 0".
template <typename T>
void keepWithin(T& v, T lo, T hi, T fallback, const std::string& name, std::vector<std::string>& out) {
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isfinite(v) && v >= lo && v <= hi) return;
    } else {
        if (v >= lo && v <= hi) return;
    }
    std::ostringstream s;
    s << name << " " << v << " -> " << fallback;
    out.push_back(s.str());
    v = fallback;
}

}  // namespace

std::vector<std::string> PlayerData::sanitize() {
    std::vector<std::string> out;
    constexpr float kNoTime = 0;
    // As the upper bound it admits every finite time that is not negative; infinity and NaN are
    // still replaced.
    constexpr float kMaxFloat = std::numeric_limits<float>::max();
    keepWithin(gametime, 0.0f, kMaxFloat, 0.0f, "gametime", out);
    keepWithin(racebesttime, 0.0f, kMaxFloat, kNoTime, "racebesttime", out);
    for (size_t i = 0; i < levelsbesttime.size(); ++i)
        keepWithin(levelsbesttime[i], 0.0f, kMaxFloat, kNoTime, "levelsbesttime[" + std::to_string(i) + "]", out);
    // A fresh UserSetting supplies the fallbacks, so the defaults are stated in one place only.
    const UserSetting def;
    UserSetting& us = usersetting;
    keepWithin(us.quality, 0, 3, def.quality, "quality", out);
    keepWithin(us.languageid, -1, 3, def.languageid, "languageid", out);  // -1: not chosen yet
    keepWithin(us.musicvolume, 0.0f, 100.0f, def.musicvolume, "musicvolume", out);
    keepWithin(us.soundvolume, 0.0f, 100.0f, def.soundvolume, "soundvolume", out);
    // The camera speed scales with it: zero or negative freezes or inverts it.
    keepWithin(us.sensitivity, 0.01f, 100.0f, def.sensitivity, "sensitivity", out);
    // An absent list stays absent, since LanguageSelection creates it with the default texts. A
    // list of the wrong length is cut or padded with empty texts.
    if (remapping && remapping->size() != size_t(kRemapCount)) {
        out.push_back("remapping of " + std::to_string(remapping->size()) + " entries -> " +
                      std::to_string(kRemapCount));
        remapping->resize(kRemapCount);
    }
    return out;
}

std::string PlayerData::serialize() const { return playerDataSchema().write(*this); }

std::optional<PlayerData> PlayerData::deserialize(std::string_view bytes, std::string* error) {
    PlayerData p;
    // On failure the partly filled p is dropped, so the caller gets a whole record or none.
    if (!playerDataSchema().read(bytes, p, error)) return std::nullopt;
    // The key bindings index entries 0..9 directly; a stored array of another
    // size is padded with empty texts (default binding) or cut, never read past.
    if (p.remapping && p.remapping->size() != kRemapCount) p.remapping->resize(kRemapCount);
    return p;
}

void PlayerData::applyUserSetting(const UserSetting& us) {
    // A change made before the stored record is read would be lost with it.
    if (this == &PlayerDataControl::playerdata) PlayerDataControl::ensureLoaded();
    UserSetting& cur = usersetting;
    // Screen mode and quality are touched only when they differ from the stored value, so moving a
    // volume slider does not set the resolution again.
    if (us.fullscreen != cur.fullscreen) {
        applyFullScreen(us.fullscreen);
        cur.fullscreen = us.fullscreen;
    }
    if (us.quality != cur.quality) {
        tp::QualitySettings::setLevel(us.quality);
        cur.quality = us.quality;
    }
    cur.musicvolume = us.musicvolume;
    cur.soundvolume = us.soundvolume;
    cur.isautocentrey = us.isautocentrey;
    cur.sensitivity = us.sensitivity;
    cur.invertx = us.invertx;
    cur.inverty = us.inverty;
    cur.languageid = us.languageid;
    PlayerDataControl::Save();
    // The callbacks run last because listeners read the record themselves: BGMControl::setvolume
    // takes musicvolume from playerdata. Either callback may be unset.
    if (PlayerDataControl::cameraSettingsChanged) PlayerDataControl::cameraSettingsChanged();
    if (PlayerDataControl::musicVolumeChanged) PlayerDataControl::musicVolumeChanged();
}

}  // namespace tetrapod
