#include "game/content/PhysicsLayers.h"

#include "engine/physics/physics_world.h"

namespace tetrapod {

namespace {
struct LayerRow {
    int index;
    const char* name;
};
constexpr LayerRow kLayers[] = {
    {PhysicsLayers::Chair, "Chair"},         {PhysicsLayers::Leg, "Leg"},
    {PhysicsLayers::SavePoint, "SavePoint"}, {PhysicsLayers::Ground, "Ground"},
    {PhysicsLayers::Stone, "Stone"},
};
}  // namespace

tp::PhysicsWorld& PhysicsLayers::install(tp::World& world) {
    tp::PhysicsWorld& pw = tp::installPhysics(world);
    for (const LayerRow& row : kLayers) pw.registerLayer(row.index, row.name);
    // Collision rules: every layer meets every other. Chairs keep their own
    // parts apart by collision group, not by layer, so legs still hit other
    // chairs' legs; save points are triggers and need the Leg pairs.
    return pw;
}

}  // namespace tetrapod
