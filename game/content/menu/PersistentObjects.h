#pragma once
// The objects that live through every scene of a run: the music player, the
// split marker's holder and the ad facade. The first scene makes them; a scene
// opened directly (--scene) makes whichever is missing, so music plays and the
// split marker is published whichever scene a run starts in.

namespace tp {
class World;
}

namespace tetrapod {

struct PersistentObjects {
    static void ensure(tp::World& world);
};

}  // namespace tetrapod
