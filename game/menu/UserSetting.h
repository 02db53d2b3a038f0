#pragma once
// The user's settings, part of the saved player record. Field order is the
// order in the save file.

#include <cstdint>

namespace tetrapod {

struct UserSetting {
    bool fullscreen = true;
    int32_t quality = 2;        // 0 low .. 3 highest
    float musicvolume = 25;     // percent
    float soundvolume = 50;     // percent; effect players multiply by soundvolume / 100
    bool isautocentrey = false;
    float sensitivity = 2;
    bool invertx = false;
    bool inverty = false;
    int32_t languageid = -1;    // 0 English, 1 Traditional Chinese, 2 Simplified Chinese, 3 Japanese

    bool operator==(const UserSetting&) const = default;
};

}  // namespace tetrapod
