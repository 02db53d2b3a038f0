/*
 * Gives a chair's physics parts their visible meshes. buildChairLook measures the built rig,
 * fetches the meshes for those sizes from a cache kept per world, and hangs them as child objects
 * on the parts. Meshes are built on the first request for a chair type and size, and later chairs
 * share them. Each part's look is split by role, and each role has its own material. The physics
 * parts must already exist under the names used here.
 */
#include "game/content/chairs/ChairLookBuilder.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_shapes.h"
#include "game/content/chairs/ChairLookPieces.h"
#include "game/content/chairs/ChairLooks.h"
#include "game/content/chairs/ChairRigs.h"

namespace tetrapod {

namespace {
using tp::Vec3;

// A part's mesh for one material, and the scale its object draws it at.
struct LookMesh {
    // Stays null when the part has nothing in this role, or when the chair lacks the part; dress
    // skips such entries.
    std::shared_ptr<const tp::Mesh> mesh;
    Vec3 scale = Vec3::one();
};
using SharedMeshes = std::array<LookMesh, kLookRoleCount>;

// The meshes of every chair look a world has built, by chair type and sizes.
struct ChairLookMeshes {
    // meshesFor returns references into this map. They survive later insertions, because std::map
    // does not move its elements.
    std::map<std::string, std::array<SharedMeshes, kLookPartCount>> byChair;
};

// Indexed by role, in the same order as the material table in materialOf; the two must be changed
// together. The names serve both the look objects and the meshes.
const char* const kRoleNames[kLookRoleCount] = {"FrameLook", "CoverLook", "LegLook", "TrimLook"};

// Seat and leg sizes come from the rig, while base, wheel and board sizes are read from the
// colliders, so the looks follow what was really built. Fields for parts the chair lacks keep
// their ChairDims defaults.
ChairDims measure(const tp::GameObject& rigObj, const ChairRig& rig) {
    ChairDims d;
    d.seatHalf = rig.seatSize * 0.5f;
    d.upper = rig.upperLength;
    d.lower = rig.lowerLength;
    d.legRadius = rig.legRadius;
    d.backHeight = rig.backrestHeight;
    d.hipX = d.seatHalf.x - rig.hipInsetX;
    d.hipZ = d.seatHalf.z - rig.hipInsetZ;
    const tp::GameObject* seat = rigObj.find("Seat");
    const tp::GameObject* base = rigObj.find("Base");
    if (auto* box = base ? base->getComponent<tp::BoxCollider>() : nullptr) {
        d.baseSize = box->size();
        float seatUnder = seat->transform().localPosition().y - d.seatHalf.y;
        // Distance from the top of the base to the underside of the seat. For a base centred at
        // 0.55 and 0.04 thick, with the seat's underside at 0.80, it is 0.80 - 0.57 = 0.23.
        d.liftGap = seatUnder - (base->transform().localPosition().y + d.baseSize.y / 2);
    }
    // The four wheels are built alike, so the first one stands for all.
    const tp::GameObject* wheel = rigObj.find("Leg0Wheel");
    if (auto* cap = wheel ? wheel->getComponent<tp::CapsuleCollider>() : nullptr) {
        d.wheelRadius = cap->radius();
        // The wheel's capsule lies along x, so its height is the width of the wheel.
        d.wheelWidth = cap->height();
    }
    const tp::GameObject* board = rigObj.find("Board0");
    if (auto* box = board ? board->getComponent<tp::BoxCollider>() : nullptr) d.boardSize = box->size();
    return d;
}

// Any size that shapes a mesh must be part of this key, or chairs of different sizes would share
// the wrong meshes. %g keeps six significant digits, so 0.25 and 0.2500001 count as equal.
std::string fingerprint(int chairId, const ChairDims& d) {
    // Large enough for the worst case: eighteen floats of at most 12 characters, eighteen
    // separators and an 11-character id make 245, plus the terminator.
    char text[320];
    std::snprintf(text, sizeof text, "%d|%g %g %g|%g %g|%g %g %g|%g|%g %g %g|%g|%g %g|%g %g %g", chairId, double(d.seatHalf.x),
                  double(d.seatHalf.y), double(d.seatHalf.z), double(d.hipX), double(d.hipZ), double(d.upper),
                  double(d.lower), double(d.legRadius), double(d.backHeight), double(d.baseSize.x),
                  double(d.baseSize.y), double(d.baseSize.z), double(d.liftGap), double(d.wheelRadius),
                  double(d.wheelWidth), double(d.boardSize.x), double(d.boardSize.y), double(d.boardSize.z));
    return text;
}

// The renderer runs wood grain along an object's longest scaled side, so a
// wooden mesh is kept squashed to half along its own longest side and drawn
// stretched back: a seat board's grain then runs across it, not round it.
LookMesh withGrain(tp::Mesh m, const tp::Material& material) {
    if (material.pattern != tp::MaterialPattern::WoodGrain) return {std::make_shared<const tp::Mesh>(std::move(m))};
    Vec3 lo, hi;
    m.bounds(lo, hi);
    const Vec3 size = hi - lo;
    // x is the default and wins a tie with either other side; y wins a tie with z. A 0.4 by 0.05
    // by 0.4 board is therefore stretched along x.
    Vec3 stretch{2, 1, 1};
    if (size.y > size.x && size.y >= size.z) stretch = {1, 2, 1};
    else if (size.z > size.x && size.z > size.y) stretch = {1, 1, 2};
    tp::Mesh squashed;
    squashed.name = m.name;
    // The squash and the returned stretch cancel out: a side of 0.5 is stored as 0.25 and drawn at
    // scale 2. Drawing the mesh without its scale would show it at half length.
    tp::appendMesh(squashed, m, Vec3::zero(), tp::Quat::identity(), {1 / stretch.x, 1 / stretch.y, 1 / stretch.z});
    return {std::make_shared<const tp::Mesh>(std::move(squashed)), stretch};
}

// Returns a reference into the finish, which must outlive its use. The role must be from 0 to
// kLookRoleCount - 1.
const tp::Material& materialOf(const ChairFinish& finish, int role) {
    const tp::Material* materials[kLookRoleCount] = {&finish.frame, &finish.cover, &finish.legs, &finish.trim};
    return *materials[role];
}

const std::array<SharedMeshes, kLookPartCount>& meshesFor(tp::World& world, const ChairRig& rig, const ChairLook& look,
                                                          const ChairDims& d) {
    auto& cache = world.context<ChairLookMeshes>().byChair;
    // try_emplace adds an empty entry for a new key and leaves an existing one alone, so one
    // lookup serves both cases. The key holds the chair type but not the look, which relies on
    // each type having a single look.
    auto [it, fresh] = cache.try_emplace(fingerprint(rig.chairId, d));
    if (!fresh) return it->second;
    // A thickness above zero is the sign that measure found a base or a board.
    const bool wheeled = d.baseSize.y > 0, boards = d.boardSize.y > 0;
    for (int part = 0; part < kLookPartCount; ++part) {
        auto p = LookPart(part);
        if ((p == LookPart::Base || p == LookPart::Wheel) && !wheeled) continue;
        if (p == LookPart::Board && !boards) continue;
        PartMeshes built = lookPieces(p, look, d);
        for (int role = 0; role < kLookRoleCount; ++role) {
            tp::Mesh& m = built[size_t(role)];
            if (m.indices.empty()) continue;
            // Role, chair type and part number, for example LegLook.3.2 for the leg role of part 2
            // on chair type 3.
            m.name = std::string(kRoleNames[role]) + "." + std::to_string(rig.chairId) + "." + std::to_string(part);
            it->second[size_t(part)][size_t(role)] = withGrain(std::move(m), materialOf(look.finish, role));
        }
    }
    return it->second;
}

void dress(tp::GameObject* part, const SharedMeshes& meshes, const ChairFinish& finish) {
    // Lets the caller ask for parts that not every chair has, such as the base or the wheels.
    if (!part) return;
    for (int role = 0; role < kLookRoleCount; ++role) {
        const LookMesh& m = meshes[size_t(role)];
        if (!m.mesh) continue;
        tp::GameObject* look = part->world().createObject(kRoleNames[role], part);
        // The grain stretch goes on the look object alone, so the physics part and its collider
        // keep their scale.
        look->transform().setLocalScale(m.scale);
        look->addComponent<tp::MeshRenderer>(m.mesh)->setMaterial(materialOf(finish, role));
    }
}
}  // namespace

// Meant to run once per chair, since dress adds new look objects without checking for earlier
// ones. An object without a Rig child is left unchanged.
void buildChairLook(tp::GameObject& chair, const ChairRig& rig) {
    tp::GameObject* rigObj = chair.find("Rig");
    if (!rigObj) return;
    const ChairLook& look = chairLook(rig.chairId);
    const ChairDims d = measure(*rigObj, rig);
    const auto& meshes = meshesFor(chair.world(), rig, look, d);
    auto of = [&](LookPart p) -> const SharedMeshes& { return meshes[size_t(p)]; };
    dress(rigObj->find("Seat"), of(LookPart::Seat), look.finish);
    dress(rigObj->find("Base"), of(LookPart::Base), look.finish);
    // All four legs draw the same meshes, so a leg piece cannot differ from corner to corner.
    for (int k = 0; k < 4; ++k) {
        const std::string leg = "Leg" + std::to_string(k);
        dress(rigObj->find(leg + "Upper"), of(LookPart::UpperLeg), look.finish);
        dress(rigObj->find(leg + "Lower"), of(LookPart::LowerLeg), look.finish);
        dress(rigObj->find(leg + "Wheel"), of(LookPart::Wheel), look.finish);
    }
    for (const char* board : {"Board0", "Board1"}) dress(rigObj->find(board), of(LookPart::Board), look.finish);
}

}  // namespace tetrapod
