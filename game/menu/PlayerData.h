#pragma once
// The player record: everything the game remembers between runs. One instance
// per process, owned by PlayerDataControl. Field order is the order in the
// save file.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/menu/UserSetting.h"

namespace tetrapod {

struct PlayerData {
    std::string playername = "unnamed";
    int32_t hostQuality = 0;
    int32_t versionnumber = 10000;
    bool supported = false;
    int32_t defaultchair = 0;
    float gametime = 0;
    float racebesttime = 0;                 // seconds
    std::array<float, 50> levelsbesttime{}; // seconds per level; 0 = no time yet
    bool languageselected = false;
    // Key-binding override texts of the ten rebindable chair actions, or absent
    // until the first-run screen creates them.
    std::optional<std::vector<std::string>> remapping;
    UserSetting usersetting;

    // Makes a settings panel's values the stored ones and puts them into effect.
    void applyUserSetting(const UserSetting& us);

    // The save-file bytes: the object graph of this record, its UserSetting,
    // its float array and its text array.
    std::string serialize() const;
    // Reads save-file bytes; nullopt (with *error set) when they are damaged or
    // hold anything other than a player record of this layout.
    static std::optional<PlayerData> deserialize(std::string_view bytes, std::string* error = nullptr);

    // Puts every value back within the record's rules: a time that is negative
    // or not finite becomes "no time yet" (0), a setting out of its range its
    // default. One text per replaced value, for the log.
    std::vector<std::string> sanitize();

    static constexpr int kRemapCount = 10;  // LBF LFF RFF RBF LBB LFB RFB RBB Ability1 Ability2

    bool operator==(const PlayerData&) const = default;
};

}  // namespace tetrapod
