#include "game/content/levels/course/CourseLevels.h"
#include "game/content/levels/course/CoursePieces.h"

namespace tetrapod {

// Loose things, the toy box: a pen of balls to wade through, then crates
// stacked across the last alley, too big to pass between the legs. Walk into
// them and shove them ahead over the goal; what falls off the end stays gone
// until the level starts again (its restart puts every crate and ball back).
LevelRow courseLevel9() {
    using namespace course;
    using tp::Color;
    using tp::Primitive;
    const Color mat = Color::hex(0x5FA8D3), alley = Color::hex(0xF0E3C8), pen = Color::hex(0x9AD1A8);
    const Color white = Color::hex(0xFFFFFF), wall = Color::hex(0xF28C8C);
    const Color crateA = Color::hex(0xE07A3F), crateB = Color::hex(0xE9B949);
    const Color balls[] = {Color::hex(0xE74C3C), Color::hex(0x3498DB), Color::hex(0xF1C40F), Color::hex(0x2ECC71),
                           Color::hex(0x9B59B6)};
    constexpr float kCrate = 0.55f;  // taller than the seat's underside: a crate does not pass beneath
    auto railAlong = [](float length) { return tp::Vec3{0.08f, 0.12f, length}; };
    auto crate = [](const char* name, float x, float y, float z, Color c, const char* label = "") {
        return LevelPiece{.name = name, .position = {x, y + kCrate / 2, z}, .size = {kCrate, kCrate, kCrate},
                          .color = c, .material = {.friction = 0.4f}, .mass = 0.5f, .label = label};
    };
    // Balls too big to roll between the legs.
    auto ball = [](const char* name, float x, float z, Color c, const char* label = "") {
        return LevelPiece{.name = name, .kind = PieceKind::Ball, .position = {x, 0.3f, z}, .size = {0.6f, 0.6f, 0.6f},
                          .color = c, .material = {.friction = 0.5f, .bounciness = 0.3f}, .mass = 0.3f,
                          .angularDrag = 0.3f, .label = label};
    };
    return LevelRow{
        .name = "Level9",
        .pieces =
            {
                slab("Mat", {0, 0, 1}, {4, 0.5f, 6}, mat),
                slab("BallPen", {0, 0, 8.5f}, {4, 0.5f, 9}, pen),
                slab("CrateAlley", {0, 0, 16.5f}, {2.4f, 0.5f, 7}, alley),
                rail("MatRailL", {-1.96f, 0, 1}, railAlong(6), white),
                rail("MatRailR", {1.96f, 0, 1}, railAlong(6), white),
                rail("MatRailBack", {0, 0, -1.96f}, {3.84f, 0.12f, 0.08f}, white),
                // The pen's walls keep the balls in; the alley's end is open.
                rail("PenWallL", {-1.95f, 0, 8.5f}, {0.1f, 0.5f, 9}, wall),
                rail("PenWallR", {1.95f, 0, 8.5f}, {0.1f, 0.5f, 9}, wall),
                rail("AlleyWallL", {-1.15f, 0, 16.5f}, {0.1f, 0.4f, 7}, wall),
                rail("AlleyWallR", {1.15f, 0, 16.5f}, {0.1f, 0.4f, 7}, wall),
                ball("BallA", -0.7f, 6, balls[0], "Ball pen: wade through"),
                ball("BallB", 0, 6.3f, balls[1]),
                ball("BallC", 0.7f, 6, balls[2]),
                ball("BallD", -1.2f, 7.6f, balls[3]),
                ball("BallE", -0.4f, 7.8f, balls[4]),
                ball("BallF", 0.4f, 7.6f, balls[0]),
                ball("BallG", 1.2f, 7.8f, balls[1]),
                ball("BallH", -0.3f, 9.4f, balls[2]),
                ball("BallI", 0.5f, 9.3f, balls[3]),
                // A row of crates with two more stacked on it.
                crate("CrateA", -0.57f, 0, 15, crateA, "Crates: shove them ahead"),
                crate("CrateB", 0, 0, 15, crateB),
                crate("CrateC", 0.57f, 0, 15, crateA),
                crate("CrateD", -0.29f, kCrate, 15, crateB),
                crate("CrateE", 0.29f, kCrate, 15, crateA),
                startPad(Color::hex(0x4F8FD0)),
                // The playroom around: a rug far below, giant blocks.
                underlay("Rug", -6, Color::hex(0x7A6A8C)),
                prop("BlockRed", Primitive::Box, {-9, -6, 10}, {5, 5, 5}, Color::hex(0xE74C3C)),
                prop("BlockBlue", Primitive::Box, {9, -6, 16}, {4, 8, 4}, Color::hex(0x3498DB)),
                prop("BlockYellow", Primitive::Box, {-8, -6, 26}, {4, 7, 4}, Color::hex(0xF1C40F)),
                prop("BigBall", Primitive::Sphere, {10, -6, 4}, {6, 6, 6}, Color::hex(0x2ECC71)),
            },
        .lights = {{.name = "Sun", .rotation = {55, -20, 0}, .color = Color::hex(0xFFF6E8), .intensity = 1.05f}},
        .start = {.position = {0, 0, 0}, .facing = 0},
        .savePoints = {{.position = {0, 0.3f, 2.4f}, .radius = 1.1f},
                       {.position = {0, 0.3f, 11.5f}, .radius = 1.1f}},
        .goal = GoalPad{.position = {0, 0.012f, 18.4f}, .size = {2.2f, 0.05f, 2.2f}},
        .camera = {.position = {0, 2.5f, -3}, .orbits = {{{2.4f, 3.2f}, {1.3f, 3.6f}, {0.35f, 3.0f}}}, .vertical = 0.6f},
        // A bright playroom: candy sky, soft light from everywhere.
        .look = {.sky = Color::hex(0x8EC5FC), .horizon = Color::hex(0xFBE3F0),
                 .ambientSky = Color(0.62f, 0.62f, 0.70f), .ambientGround = Color(0.45f, 0.40f, 0.45f),
                 .fogStart = 30, .fogEnd = 100},
    };
}

}  // namespace tetrapod
