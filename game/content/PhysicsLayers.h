#pragma once
// The game's physics layers: indices the scene data sets on objects, and the
// one place that names them on a world's physics. Every world that holds
// chairs goes through install(): the runtime's via registerGame, and the
// tests and benchmarks that build chair worlds without the runtime.

namespace tp {
class World;
class PhysicsWorld;
}  // namespace tp

namespace tetrapod {

struct PhysicsLayers {
    static constexpr int Chair = 8;      // seats, bases, boards
    static constexpr int Leg = 9;        // leg segments and wheels
    static constexpr int SavePoint = 10; // pads the feet test for
    static constexpr int Ground = 11;
    static constexpr int Stone = 12;

    // Adds physics to the world when it has none, then names the layers and
    // sets their collision rules. Calling it again changes nothing.
    static tp::PhysicsWorld& install(tp::World& world);
};

}  // namespace tetrapod
