#pragma once
// Builds the settings panel (SettingPanel) as one widget tree: a title, the
// eight rows under their three section headings, each with its value between
// a step-down and a step-up arrow, the arrow-key hint and a back button; with
// `withKeys` also the ten key buttons, the legs laid out as the chair stands
// (front legs above back legs), so the panel needs no leg names.

#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "game/content/menu/MenuWidgets.h"

namespace tetrapod {

class SettingPanel;

struct SettingsPanelOptions {
    std::string name = "Settings";
    menuui::Box box{{0.5f, 0.5f}, {0, 0}, {660, 700}};
    bool withKeys = false;
    std::function<void()> onBack;  // the back button
};

// The panel's root object carries the SettingPanel; rows are named by their
// text keys ("Settings/Rows/musicvolume"), key buttons "Settings/Keys/Key0".."Key9".
SettingPanel& buildSettingsPanel(tp::GameObject& parent, const SettingsPanelOptions& options);
// Width the panel needs (two columns with the keys).
float settingsPanelWidth(bool withKeys);

}  // namespace tetrapod
