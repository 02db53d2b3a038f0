#include "game/content/levels/course/CourseLevels.h"
#include "game/content/levels/course/CoursePieces.h"

namespace tetrapod {

// Push movers, the harbour at sunset: two ferries cross open water. The first
// carries the chair straight ahead over the gap, the second sideways to the
// landing. Each stands 10 s at either end, long enough to walk on; while it
// moves, stand still, or walk off its edge into the water.
LevelRow courseLevel6() {
    using namespace course;
    using tp::Color;
    using tp::Primitive;
    const Color wood = Color::hex(0x8A6A4A), plank = Color::hex(0x9C7B57), white = Color::hex(0xE8E2D0);
    const Color ferry = Color::hex(0xD9553B), stripe = Color::hex(0xF2C230), post = Color::hex(0x5A4632);
    const tp::Vec3 railZ{0.08f, 0.12f, 1}, railX{1, 0.12f, 0.08f};  // scaled below to each rail's length
    auto along = [](tp::Vec3 r, float length) { return tp::Vec3{r.x, r.y, length}; };
    auto across = [](tp::Vec3 r, float length) { return tp::Vec3{length, r.y, r.z}; };
    return LevelRow{
        .name = "Level6",
        .pieces =
            {
                slab("Quay", {0, 0, 1.5f}, {4, 0.5f, 7}, wood),
                slab("Pier", {0, 0, 13.47f}, {4, 0.5f, 5.06f}, plank),
                slab("Landing", {4, 0, 21.56f}, {4.4f, 0.5f, 5.88f}, wood),
                // Ferries: top flush with the decks and a centimetre clear of
                // them, so that no foot drops into the joint.
                {.name = "Ferry", .position = {0, -0.15f, 6.21f}, .size = {2.6f, 0.3f, 2.4f}, .color = ferry,
                 .material = {.friction = 0.9f}, .mass = 200, .label = "Ferry: ride it across",
                 .mover = {.kind = MoverKind::Push, .direction = {0, 0, 1}, .speed = 0.5f, .distance = 3.5f,
                           .stoptime = 10}},
                {.name = "SideFerry", .position = {0, -0.15f, 17.31f}, .size = {3.4f, 0.3f, 2.6f}, .color = ferry,
                 .material = {.friction = 0.9f}, .mass = 200, .label = "Side ferry: it goes right",
                 .mover = {.kind = MoverKind::Push, .direction = {1, 0, 0}, .speed = 0.5f, .distance = 4,
                           .stoptime = 10}},
                rail("QuayRailL", {-1.96f, 0, 1.5f}, along(railZ, 7), white),
                rail("QuayRailR", {1.96f, 0, 1.5f}, along(railZ, 7), white),
                rail("QuayRailBack", {0, 0, -1.96f}, across(railX, 3.84f), white),
                rail("PierRailL", {-1.96f, 0, 13.47f}, along(railZ, 5.06f), white),
                rail("PierRailR", {1.96f, 0, 13.47f}, along(railZ, 5.06f), white),
                rail("LandingRailL", {1.84f, 0, 21.56f}, along(railZ, 5.88f), white),
                rail("LandingRailR", {6.16f, 0, 21.56f}, along(railZ, 5.88f), white),
                rail("LandingRailEnd", {4, 0, 24.46f}, across(railX, 4.24f), white),
                startPad(Color::hex(0x4F8FD0)),
                // Where the ground ends.
                paint("QuayEdge", {0, 0, 4.85f}, {3.8f, 0, 0.2f}, stripe),
                paint("PierEdgeNear", {0, 0, 11.09f}, {3.8f, 0, 0.2f}, stripe),
                paint("PierEdgeFar", {0, 0, 15.85f}, {3.8f, 0, 0.2f}, stripe),
                paint("LandingEdge", {4, 0, 18.77f}, {4.2f, 0, 0.2f}, stripe),
                // The harbour: water below, posts at the quays, a lighthouse.
                underlay("Water", -1.6f, Color::hex(0x1F5F7A)),
                prop("PostA", Primitive::Cylinder, {-2.2f, -1.4f, 4.8f}, {0.3f, 1.6f, 0.3f}, post),
                prop("PostB", Primitive::Cylinder, {2.2f, -1.4f, 4.8f}, {0.3f, 1.6f, 0.3f}, post),
                prop("PostC", Primitive::Cylinder, {-2.2f, -1.4f, 11.2f}, {0.3f, 1.6f, 0.3f}, post),
                prop("PostD", Primitive::Cylinder, {2.2f, -1.4f, 11.2f}, {0.3f, 1.6f, 0.3f}, post),
                prop("Lighthouse", Primitive::Cylinder, {-14, -1.5f, 30}, {2.4f, 9, 2.4f}, Color::hex(0xF4F1E8)),
                prop("LighthouseBand", Primitive::Cylinder, {-14, 4.3f, 30}, {2.5f, 1.4f, 2.5f}, Color::hex(0xC0392B)),
                prop("Breakwater", Primitive::Box, {10, -1.8f, 34}, {40, 1.2f, 3}, Color::hex(0x6E6A64)),
            },
        .lights = {{.name = "Sun", .rotation = {22, -55, 0}, .color = Color::hex(0xFFD2A0), .intensity = 1.1f}},
        .start = {.position = {0, 0, 0}, .facing = 0},
        .savePoints = {{.position = {0, 0.3f, 3.4f}, .radius = 1.1f},
                       {.position = {0, 0.3f, 14.8f}, .radius = 1.1f}},
        .goal = GoalPad{.position = {4, 0.012f, 21.2f}, .size = {2.4f, 0.05f, 2.4f}},
        .camera = {.position = {0, 2.5f, -3}, .orbits = {{{2.4f, 3.2f}, {1.3f, 3.6f}, {0.35f, 3.0f}}}, .vertical = 0.6f},
        // Sunset over the harbour: a deep blue sky going amber at the horizon.
        .look = {.sky = Color::hex(0x34568A), .horizon = Color::hex(0xF0B27A),
                 .ambientSky = Color(0.50f, 0.50f, 0.62f), .ambientGround = Color(0.30f, 0.30f, 0.34f),
                 .fogStart = 30, .fogEnd = 110},
    };
}

}  // namespace tetrapod
