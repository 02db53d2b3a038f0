#pragma once
// "Main": the main menu. The display stand with the seven display chairs in
// the 3-D scene, and over it a canvas "MainMenu" with the title and the
// panels under "MainMenu/Panels":
//   0 "Main"     levels, multiplayer (disabled with a hint until the room
//                scene exists), name, settings, language, about, quit
//   1 "Levels"   twelve level buttons named "0".."11", each with its best
//                time ("Levels/Grid/3/Time"), the best total, the reset button
//   2 "Name"     the name box
//   3 "Settings" the settings panel (no key buttons)
//   4 "About"    the four link buttons, support and the thanks
// Other modules reach the level buttons through MainMenuControl::levelButtons
// (or by path) and put pop-ups under "MainMenu/Overlay".

namespace tp {
class World;
class Console;
}  // namespace tp

namespace tetrapod {

class MainMenuScene {
public:
    static constexpr const char* kSceneName = "Main";
    static constexpr const char* kCanvasName = "MainMenu";
    static constexpr const char* kControllerName = "MainMenuControl";

    static void install(tp::World& world, tp::Console& console);
    static void build(tp::World& world);
};

}  // namespace tetrapod
