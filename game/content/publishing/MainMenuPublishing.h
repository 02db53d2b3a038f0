#pragma once
// The publishing module's parts of the main menu: an unlock overlay on every
// level button (keyed by the button's name, so it hides once that level is
// marked unlocked), the chest panel's manager, and the menu's calls into the
// module (a native ad on each panel switch, the chest when the level panel
// opens).

namespace tp {
class World;
}

namespace tetrapod {

class MainMenuControl;

// Called by the main menu scene once its level buttons exist.
void addMainMenuPublishing(tp::World& world, MainMenuControl& menu);

}  // namespace tetrapod
