#!/usr/bin/env bash
# Renders every screen of the front end under Xvfb into PNGs:
#   bash scripts/screenshots.sh [OUT_DIR]        (default build/screenshots)
# A first run at 1280 x 720 walks the language screen, every main-menu panel,
# the settings in English and in Simplified Chinese, the chest panel (offered
# when the level panel first opens), the privacy panel, a level's in-level
# menu, its settings and the chair chooser; a second run shows the language
# screen, the main menu, the level panel and a level's settings on a
# phone-shaped 1080 x 2340 portrait screen.
# LANDSCAPE_SIZE and PORTRAIT_SIZE (WxH) render the runs at other sizes.
# The game is built by scripts/play.sh (TETRAPOD_BUILD_DIR as there).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(mkdir -p "${1:-$root/build/screenshots}" && cd "${1:-$root/build/screenshots}" && pwd)"
landscape="${LANDSCAPE_SIZE:-1280x720}"
portrait="${PORTRAIT_SIZE:-1080x2340}"
export MESA_GL_VERSION_OVERRIDE=3.3 MESA_GLSL_VERSION_OVERRIDE=330
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs the game on a fresh data folder at screen size $1 with console script $2.
shoot() {
  rm -rf "$work/data"
  xvfb-run -a -s "-screen 0 ${1}x24" bash "$root/scripts/play.sh" --quiet --data-dir "$work/data" --script "$2" >/dev/null
}

cat >"$work/landscape.console" <<EOF
frames 3
screenshot $out/language.png
click LanguageScreen/Panel/English
frames 20
screenshot $out/main_menu.png
click MainMenu/Panels/Main/Levels
frames 3
screenshot $out/levels.png
seconds 1
screenshot $out/chest.png
android-send AdModuleManager HideChestPanel 0
seconds 1
click MainMenu/Panels/Levels/Back
click MainMenu/Panels/Main/Name
select MainMenu/Panels/Name/NameBox
type Ann
frames 3
screenshot $out/name.png
submit
click MainMenu/Panels/Name/Back
click MainMenu/Panels/Main/Settings
frames 3
screenshot $out/settings_en.png
click MainMenu/Panels/Settings/Back
click MainMenu/Panels/Main/About
frames 3
screenshot $out/about.png
click MainMenu/Panels/About/Back
click MainMenu/Overlay/Privacy
frames 3
screenshot $out/privacy.png
click ExtraInfoModule/Canvas/ExtraInfoPanel/Box/btnClose
frames 2
click MainMenu/Panels/Main/Language
click MainMenu/Panels/Main/Settings
frames 3
screenshot $out/settings_zh.png
click MainMenu/Panels/Settings/Back
click MainMenu/Panels/Main/Language
click MainMenu/Panels/Main/Levels
click MainMenu/Panels/Levels/Grid/0
frames 30
tap <Keyboard>/escape
frames 3
screenshot $out/level_menu.png
click UIparent/Menu/Settings
frames 3
screenshot $out/level_settings.png
click UIparent/SettingMenu/Back
click UIparent/Menu/ChangeChair
frames 20
screenshot $out/chooser.png
quit
EOF

cat >"$work/portrait.console" <<EOF
frames 3
screenshot $out/language_portrait.png
click LanguageScreen/Panel/English
frames 20
screenshot $out/main_menu_portrait.png
click MainMenu/Panels/Main/Levels
frames 3
screenshot $out/levels_portrait.png
click MainMenu/Panels/Levels/Grid/0
frames 30
tap <Keyboard>/escape
frames 3
click UIparent/Menu/Settings
frames 3
screenshot $out/level_settings_portrait.png
quit
EOF

shoot "$landscape" "$work/landscape.console"
shoot "$portrait" "$work/portrait.console"
ls "$out"/*.png
