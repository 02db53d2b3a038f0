#include "game/content/chairs/ChairRigs.h"

namespace tetrapod {

namespace {
using tp::Color;
using tp::Vec3;

// Leg poses: hips swing forwards by `hip` and backwards by `backHip`; the
// swinging leg's knee folds by `knee` so its foot clears the ground, the
// pushing leg's knee stays at `backKnee`. Tuned per chair by measurement.
constexpr std::array<Vec3, 8> legTable(float hipDeg, float kneeDeg) {
    std::array<Vec3, 8> t{};
    for (size_t j = 0; j < 8; ++j) t[j] = Vec3{j % 2 ? kneeDeg : hipDeg, 0, 0};
    return t;
}
constexpr std::array<Vec3, 8> kRest{};

constexpr tp::JointDrive kLegDrive{3000, 40, 400};

const std::array<ChairRig, kChairTypeCount> kRigs = {{
    // 0: the starter chair, plain pine.
    {"StarterChair", 0, {0.46f, 0.05f, 0.46f}, 2.0f, 15.0f, 0.03f, 0.03f, 0.3f, 0.3f, 0.03f, 0.3f, 0.8f,
     kLegDrive, kRest, legTable(20, -60), legTable(-20, 0), 1500, 0, 0.45f,
     Color::hex(0xC8955A), Color::hex(0x9A6B3C), Color::hex(0x7A5230), RigExtra::None},
    // 1: the school chair, blue plastic shell on grey steel legs.
    {"SchoolChair", 1, {0.42f, 0.04f, 0.42f}, 2.0f, 15.0f, 0.03f, 0.03f, 0.3f, 0.3f, 0.025f, 0.3f, 0.8f,
     kLegDrive, kRest, legTable(30, -60), legTable(-25, 0), 1800, 0, 0.4f,
     Color::hex(0x2F6FD0), Color::hex(0x9AA3AD), Color::hex(0x1E4E9A), RigExtra::None},
    // 2: the dining chair, dark walnut with a tall back.
    {"DiningChair", 2, {0.46f, 0.05f, 0.46f}, 2.0f, 15.0f, 0.03f, 0.03f, 0.3f, 0.3f, 0.03f, 0.3f, 0.8f,
     kLegDrive, kRest, legTable(20, -60), legTable(-20, 0), 1500, 0, 0.6f,
     Color::hex(0x5A3A22), Color::hex(0x3E2716), Color::hex(0xB8A07A), RigExtra::None},
    // 3: the bench, long green slats; two boards slide down under it.
    {"Bench", 3, {0.7f, 0.05f, 0.4f}, 2.4f, 15.0f, 0.04f, 0.03f, 0.3f, 0.3f, 0.03f, 0.3f, 0.8f,
     kLegDrive, kRest, legTable(25, -40), legTable(-15, 0), 2000, 0, 0.0f,
     Color::hex(0x3F8A4A), Color::hex(0x2B2B2B), Color::hex(0x6FB46F), RigExtra::Sliders},
    // 4: the sofa, red cushions on short stout legs.
    {"Sofa", 4, {0.6f, 0.12f, 0.5f}, 2.6f, 15.0f, 0.04f, 0.04f, 0.3f, 0.3f, 0.035f, 0.3f, 0.8f,
     kLegDrive, kRest, legTable(25, -50), legTable(-20, 0), 1800, 0, 0.35f,
     Color::hex(0xC0392B), Color::hex(0x4A2A1A), Color::hex(0xE57368), RigExtra::None},
    // 5: the leisure chair, orange canvas on a light frame.
    {"LeisureChair", 5, {0.5f, 0.06f, 0.5f}, 2.0f, 15.0f, 0.03f, 0.03f, 0.3f, 0.3f, 0.03f, 0.3f, 0.8f,
     kLegDrive, kRest, legTable(20, -60), legTable(-20, 0), 1500, 0, 0.5f,
     Color::hex(0xE67E22), Color::hex(0xD9D2C5), Color::hex(0xF5B041), RigExtra::None},
    // 6: the child chair, small and yellow with pink legs; turns on the spot.
    {"ChildChair", 6, {0.38f, 0.05f, 0.38f}, 1.6f, 15.0f, 0.03f, 0.03f, 0.3f, 0.3f, 0.03f, 0.3f, 0.8f,
     kLegDrive, kRest, legTable(25, -40), legTable(-15, 0), 1500, -400, 0.3f,
     Color::hex(0xF4D03F), Color::hex(0xEC7AB4), Color::hex(0x5DADE2), RigExtra::None},
    // 7: the office chair, black seat on a lift over a five-star-like base, wheels at the leg tips.
    {"OfficeChair", 7, {0.48f, 0.07f, 0.48f}, 2.0f, 15.0f, 0.02f, 0.02f, 0.15f, 0.15f, 0.03f, 0.3f, 0.8f,
     kLegDrive, kRest, legTable(20, -60), legTable(-20, 0), 1000, 0, 0.5f,
     Color::hex(0x222428), Color::hex(0x6C7A89), Color::hex(0x3A3D42), RigExtra::Wheels},
}};
}  // namespace

const ChairRig& chairRig(int chairId) {
    if (chairId < 0 || chairId >= kChairTypeCount) chairId = 0;
    return kRigs[size_t(chairId)];
}

}  // namespace tetrapod
