#include "game/content/chairs/ChairLooks.h"

#include <array>

#include "game/content/chairs/ChairRigs.h"

namespace tetrapod {

namespace {
using tp::Color;
using tp::Material;

// The kinds of surface a chair is made of: the shader draws the grain, the
// weave and the stripes, so no image files are needed.
Material wood(const char* name, uint32_t hex, uint32_t grain, float linesPerMetre, float roughness) {
    return {.name = name, .color = Color::hex(hex), .roughness = roughness, .pattern = tp::MaterialPattern::WoodGrain,
            .patternColor = Color::hex(grain), .patternScale = linesPerMetre};
}
Material fabric(const char* name, uint32_t hex, uint32_t weave, float threadsPerMetre) {
    return {.name = name, .color = Color::hex(hex), .roughness = 0.92f, .pattern = tp::MaterialPattern::Fabric,
            .patternColor = Color::hex(weave), .patternScale = threadsPerMetre};
}
Material striped(const char* name, uint32_t hex, uint32_t stripe, float stripesPerMetre) {
    return {.name = name, .color = Color::hex(hex), .roughness = 0.85f, .pattern = tp::MaterialPattern::Stripes,
            .patternColor = Color::hex(stripe), .patternScale = stripesPerMetre};
}
Material plastic(const char* name, uint32_t hex, float roughness) {
    return {.name = name, .color = Color::hex(hex), .roughness = roughness};
}
Material metal(const char* name, uint32_t hex, float roughness) {
    return {.name = name, .color = Color::hex(hex), .roughness = roughness};
}

const std::array<ChairLook, kChairTypeCount>& looks() {
    static const std::array<ChairLook, kChairTypeCount> table = {{
        // 0: the starter chair, plain pine with a backrest of slats.
        {SeatStyle::Board, BackStyle::Slats, LegStyle::Square, 3, 6, 0, 1.0f,
         {wood("Pine", 0xC8955A, 0xA0703E, 28, 0.65f), wood("PineSeat", 0xD2A066, 0xA8783F, 22, 0.6f),
          wood("Pine", 0xC8955A, 0xA0703E, 28, 0.65f), wood("Pine", 0xC8955A, 0xA0703E, 28, 0.65f)}},
        // 1: the school chair, a blue moulded shell on grey steel tubes.
        {SeatStyle::Shell, BackStyle::None, LegStyle::Tube, 0, 10, 0, 0.7f,
         {metal("Steel", 0xA7AFB8, 0.25f), plastic("Shell", 0x2F6FD0, 0.3f), metal("Steel", 0xA7AFB8, 0.25f),
          plastic("Glide", 0x222222, 0.6f)}},
        // 2: the dining chair, dark walnut, a tall upholstered back, turned legs.
        {SeatStyle::Upholstered, BackStyle::Panel, LegStyle::Turned, 0, 5, 0, 1.0f,
         {wood("Walnut", 0x5A3A22, 0x3A2313, 32, 0.4f), fabric("Damask", 0xC2AB80, 0x98825A, 140),
          wood("Walnut", 0x5A3A22, 0x3A2313, 32, 0.4f), wood("Walnut", 0x5A3A22, 0x3A2313, 32, 0.4f)}},
        // 3: the park bench, long green slats on black iron, a low back.
        {SeatStyle::Slats, BackStyle::LowRail, LegStyle::Bar, 5, 12, 0.45f, 1.0f,
         {metal("Iron", 0x2B2B2B, 0.55f), wood("GreenSlat", 0x3F8A4A, 0x2F6E39, 18, 0.5f), metal("Iron", 0x2B2B2B, 0.55f),
          metal("Iron", 0x2B2B2B, 0.55f)}},
        // 4: the sofa, red cushions, low arms, short dark feet.
        {SeatStyle::Sofa, BackStyle::None, LegStyle::Stout, 2, 8, 0, 1.2f,
         {fabric("SofaBody", 0xA93226, 0x7E2219, 110), fabric("SofaCushion", 0xC0392B, 0x92281E, 110),
          wood("DarkWood", 0x3B2416, 0x1F1209, 40, 0.45f), fabric("SofaCushion", 0xC0392B, 0x92281E, 110)}},
        // 5: the leisure chair, striped orange canvas slung on a light beech frame.
        {SeatStyle::Sling, BackStyle::None, LegStyle::Dowel, 0, 22, 0, 0.8f,
         {wood("Beech", 0xE0CDA8, 0xC4A878, 30, 0.6f), striped("Canvas", 0xE67E22, 0xF6E7CC, 14),
          wood("Beech", 0xE0CDA8, 0xC4A878, 30, 0.6f), wood("Beech", 0xE0CDA8, 0xC4A878, 30, 0.6f)}},
        // 6: the child chair, small and bright: yellow seat, sky-blue back, pink legs.
        {SeatStyle::Rounded, BackStyle::Rounded, LegStyle::Chunky, 0, 4, 0, 1.2f,
         {plastic("ChildPink", 0xEC7AB4, 0.35f), plastic("ChildYellow", 0xF4D03F, 0.35f),
          plastic("ChildPink", 0xEC7AB4, 0.35f), plastic("ChildBlue", 0x5DADE2, 0.35f)}},
        // 7: the office chair, charcoal padding, a gas lift, a polished five-star base on casters.
        {SeatStyle::Office, BackStyle::None, LegStyle::Stem, 0, 8, 0, 0.5f,
         {plastic("OfficeShell", 0x1C1D20, 0.4f), fabric("OfficeFabric", 0x3A3D44, 0x24262B, 170),
          metal("Aluminium", 0xC3C8CF, 0.15f), plastic("Caster", 0x141414, 0.5f)}},
    }};
    return table;
}
}  // namespace

const ChairLook& chairLook(int chairId) {
    if (chairId < 0 || chairId >= kChairTypeCount) chairId = 0;
    return looks()[size_t(chairId)];
}

}  // namespace tetrapod
