#pragma once
// The publishing module's long-lived objects, made by the game's first scene:
// the ad facade with its dialogs and the privacy information panel. They survive scene changes; entering the
// first scene again makes copies that remove themselves.

namespace tp {
class World;
}

namespace tetrapod {

void startPublishing(tp::World& world);

}  // namespace tetrapod
