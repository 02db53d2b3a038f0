#pragma once
// The game's process-wide holders (the player record, the translation
// service, the leaderboard facade, the Sandbox's chosen chair) live as long as
// the process, but what they hold belongs to the world that filled them. Each
// is reset when that world ends, so one world (a test, a host beside a client)
// never sees what another left behind.

namespace tp {
class World;
}

namespace tetrapod {

// Back to a fresh process's state.
void resetGameHolders();
// Resets the holders when `world` ends; repeated calls for one world add nothing.
void resetGameHoldersWhenEnds(tp::World& world);
// The same for the current world, if any (holders filled outside a component).
void resetGameHoldersWhenCurrentWorldEnds();

}  // namespace tetrapod
