#include "game/content/chairs/ChairLooks.h"

#include <array>

#include "game/content/chairs/ChairRigs.h"

namespace tetrapod {

namespace {
using tp::Color;
using tp::Material;

// The kinds of surface a chair is made of.
Material wood(const char* name, uint32_t hex) { return Material{.name = name, .color = Color::hex(hex)}; }
Material fabric(const char* name, uint32_t hex) { return Material{.name = name, .color = Color::hex(hex)}; }
Material plastic(const char* name, uint32_t hex) { return Material{.name = name, .color = Color::hex(hex)}; }
Material metal(const char* name, uint32_t hex) { return Material{.name = name, .color = Color::hex(hex)}; }

const std::array<ChairLook, kChairTypeCount>& looks() {
    static const std::array<ChairLook, kChairTypeCount> table = {{
        // 0: the starter chair, plain pine with a backrest of slats.
        {SeatStyle::Board, BackStyle::Slats, LegStyle::Square, 3, 6, 0, 1.0f,
         {wood("Pine", 0xC8955A), wood("Pine", 0xD2A066), wood("Pine", 0xC08A50), wood("Pine", 0xC8955A)}},
        // 1: the school chair, a blue moulded shell on grey steel tubes.
        {SeatStyle::Shell, BackStyle::None, LegStyle::Tube, 0, 10, 0, 0.7f,
         {metal("Steel", 0xA7AFB8), plastic("Shell", 0x2F6FD0), metal("Steel", 0xA7AFB8), plastic("Glide", 0x222222)}},
        // 2: the dining chair, dark walnut, a tall upholstered back, turned legs.
        {SeatStyle::Upholstered, BackStyle::Panel, LegStyle::Turned, 0, 5, 0, 1.0f,
         {wood("Walnut", 0x5A3A22), fabric("Damask", 0xB8A07A), wood("Walnut", 0x4E321C), wood("Walnut", 0x5A3A22)}},
        // 3: the park bench, long green slats on black iron, a low back.
        {SeatStyle::Slats, BackStyle::LowRail, LegStyle::Bar, 5, 12, 0.45f, 1.0f,
         {metal("Iron", 0x2B2B2B), wood("GreenSlat", 0x3F8A4A), metal("Iron", 0x2B2B2B), metal("Iron", 0x2B2B2B)}},
        // 4: the sofa, red cushions, low arms, short dark feet.
        {SeatStyle::Sofa, BackStyle::None, LegStyle::Stout, 2, 8, 0, 1.2f,
         {fabric("SofaBody", 0xA93226), fabric("SofaCushion", 0xC0392B), wood("DarkWood", 0x3B2416),
          fabric("SofaCushion", 0xC0392B)}},
        // 5: the leisure chair, orange canvas slung on a light beech frame.
        {SeatStyle::Sling, BackStyle::None, LegStyle::Dowel, 0, 22, 0, 0.8f,
         {wood("Beech", 0xE0CDA8), fabric("Canvas", 0xE67E22), wood("Beech", 0xE0CDA8), wood("Beech", 0xE0CDA8)}},
        // 6: the child chair, small and bright: yellow seat, sky-blue back, pink legs.
        {SeatStyle::Rounded, BackStyle::Rounded, LegStyle::Chunky, 0, 4, 0, 1.2f,
         {plastic("ChildPink", 0xEC7AB4), plastic("ChildYellow", 0xF4D03F), plastic("ChildPink", 0xEC7AB4),
          plastic("ChildBlue", 0x5DADE2)}},
        // 7: the office chair, charcoal padding, a gas lift, a polished five-star base on casters.
        {SeatStyle::Office, BackStyle::None, LegStyle::Stem, 0, 8, 0, 0.5f,
         {plastic("OfficeShell", 0x1C1D20), fabric("OfficeFabric", 0x34373D), metal("Aluminium", 0xC3C8CF),
          plastic("Caster", 0x141414)}},
    }};
    return table;
}
}  // namespace

const ChairLook& chairLook(int chairId) {
    if (chairId < 0 || chairId >= kChairTypeCount) chairId = 0;
    return looks()[size_t(chairId)];
}

}  // namespace tetrapod
