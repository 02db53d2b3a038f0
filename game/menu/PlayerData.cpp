#include "game/menu/PlayerData.h"

#include "engine/core/application.h"
#include "engine/storage/record_schema.h"
#include "game/menu/PlayerDataControl.h"

namespace tetrapod {
namespace {

// Member order is the file order; changing it makes older files unreadable.
const tp::RecordSchema<UserSetting>& userSettingSchema() {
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

void applyFullScreen(bool on) {
    if (on) {
        tp::Resolution r = tp::Screen::currentResolution();
        tp::Screen::setResolution(r.width, r.height, tp::ScreenMode::FullScreenWindow);
    } else {
        tp::Screen::setResolution(1280, 720, tp::ScreenMode::Windowed);
    }
}

}  // namespace

std::string PlayerData::serialize() const { return playerDataSchema().write(*this); }

std::optional<PlayerData> PlayerData::deserialize(std::string_view bytes, std::string* error) {
    PlayerData p;
    if (!playerDataSchema().read(bytes, p, error)) return std::nullopt;
    // The key bindings index entries 0..9 directly; a stored array of another
    // size is padded with empty texts (default binding) or cut, never read past.
    if (p.remapping && p.remapping->size() != kRemapCount) p.remapping->resize(kRemapCount);
    return p;
}

void PlayerData::applyUserSetting(const UserSetting& us) {
    UserSetting& cur = usersetting;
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
    if (PlayerDataControl::cameraSettingsChanged) PlayerDataControl::cameraSettingsChanged();
    if (PlayerDataControl::musicVolumeChanged) PlayerDataControl::musicVolumeChanged();
}

}  // namespace tetrapod
