/*
 * Builds the meshes of one chair part from a look row and the chair's measured sizes. lookPieces
 * picks a builder for the part, and the builder fills a local Pieces, which merges each primitive
 * into the mesh of its material role. The seat is the one part with a second pass: its style and
 * backrest are added first, then the pieces darken each other. In the seat's frame y is up, the
 * front is at +z and the back legs stand at -hipZ. No state is kept between calls, so equal inputs
 * give equal meshes.
 */
#include "game/content/chairs/ChairLookPieces.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/mesh_shapes.h"

namespace tetrapod {

namespace {
using tp::BendPoint;
using tp::LathePoint;
using tp::Mesh;
using tp::Quat;
using tp::Vec3;

struct Pieces {
    PartMeshes meshes;
    // Where each piece went, to shade the pieces by each other.
    struct Placed {
        // The piece's vertex range in its role's mesh, kept as indices because the vertex arrays
        // may move in memory as later pieces are appended.
        size_t role, first, count;
        Vec3 centre;
        float radius;
    };
    std::vector<Placed> placed;

    void add(LookRole role, const Mesh& piece, Vec3 at, Quat rotation = Quat::identity()) {
        Mesh& into = meshes[size_t(role)];
        // Read before the append: the vertices from here to the new end are this piece's own. They
        // are measured already turned and moved, so the bounds are in the part's frame.
        const size_t first = into.positions.size();
        tp::appendMesh(into, piece, at, rotation);
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (size_t i = first; i < into.positions.size(); ++i) {
            Vec3 q = into.positions[i];
            lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
            hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
        }
        // The factor 1.1 gives a sphere about 70% of the bounding box's volume. Half sizes 0.2,
        // 0.02, 0.2 multiply to 0.0008, whose cube root is 0.093, so the radius is 0.10. The 1e-9
        // floor keeps a flat or empty piece at a tiny positive radius.
        Vec3 half = (hi - lo) * 0.5f;
        // A sphere of about the piece's volume (a thin slat must not shade like a ball).
        placed.push_back({size_t(role), first, into.positions.size() - first, (lo + hi) * 0.5f,
                          1.1f * std::cbrt(std::max(half.x * half.y * half.z, 1e-9f))});
    }
    // Bakes the ambient light each piece takes from the others (each seen as a
    // sphere), so a seat darkens the rails under it and a back the seat's rear.
    // A chair's seat is a hollow shape; baked, it keeps its own darkening.
    void shadeEachOther() {
        for (PartMeshes::value_type& m : meshes)
            if (!m.positions.empty()) m.occlusion.assign(m.positions.size(), 1.0f);
        for (const Placed& own : placed) {
            Mesh& m = meshes[own.role];
            for (size_t i = own.first; i < own.first + own.count; ++i) {
                float light = 1;
                for (const Placed& other : placed) {
                    // Compares addresses, so a piece skips itself but still takes shade from
                    // others of the same role.
                    if (&other == &own) continue;
                    Vec3 d = other.centre - m.positions[i];
                    // A vertex can lie right at another piece's centre; the floor, a distance of
                    // 0.01, keeps the divisions below finite.
                    float l2 = std::max(d.sqrLength(), 1e-4f);
                    float cosine = m.normals[i].dot(d) / std::sqrt(l2);
                    // Radius squared over distance squared is roughly the share of the view the
                    // sphere fills. Radius 0.1 at distance 0.2, straight ahead, gives 0.25, so the
                    // light is multiplied by 0.8. A sphere behind the surface has a negative
                    // cosine and clamps to 0, and one piece can take at most 80%.
                    light *= 1 - 0.8f * std::clamp(cosine * other.radius * other.radius / l2, 0.0f, 1.0f);
                }
                m.occlusion[i] = light;
            }
        }
    }
    // A round rod from a to b.
    void rod(LookRole role, Vec3 a, Vec3 b, float radius, int segments = 12) {
        float len = distance(a, b);
        // Ends that coincide give no direction to turn towards, so the rod is left out.
        if (len <= 0) return;
        add(role, tp::taperedCylinder(radius, radius, len, segments), (a + b) * 0.5f, Quat::fromTo(Vec3::up(), b - a));
    }
    // A square-cut bar from a to b, `width` across x and `depth` across the other side.
    void bar(LookRole role, Vec3 a, Vec3 b, float width, float depth, float bevel) {
        float len = distance(a, b);
        if (len <= 0) return;
        add(role, tp::bevelBox({width, len, depth}, bevel), (a + b) * 0.5f, Quat::fromTo(Vec3::up(), b - a));
    }
};

// A ball, for knees and feet.
Mesh ball(float radius) {
    std::vector<LathePoint> p;
    for (int i = 0; i <= 8; ++i) {
        float t = tp::kPi * float(i) / 8;
        // Runs from the bottom pole to the top one, as the other lathe profiles here do. The sine
        // of a rounded pi can fall just below zero, and max keeps the last radius from going
        // negative.
        p.push_back({std::max(0.0f, radius * std::sin(t)), -radius * std::cos(t)});
    }
    return tp::lathe(p, 12);
}

// A rod with half-round ends from y = top down to y = bottom.
Mesh roundedRod(float radius, float top, float bottom) {
    // Two quarter arcs, bottom then top; the line between their ends is the straight side. The rod
    // must be at least two radii long, or the top arc would start below the end of the bottom one.
    std::vector<LathePoint> p;
    for (int i = 0; i <= 4; ++i) {
        float t = tp::kPi / 2 * float(i) / 4;
        p.push_back({radius * std::sin(t), bottom + radius - radius * std::cos(t)});
    }
    for (int i = 0; i <= 4; ++i) {
        float t = tp::kPi / 2 * float(i) / 4;
        p.push_back({std::max(0.0f, radius * std::cos(t)), top - radius + radius * std::sin(t)});
    }
    return tp::lathe(p, 14);
}

// Corner cutting: each round replaces every inner corner by two points a
// quarter along its sides, so a few control points become a smooth line.
std::vector<BendPoint> smoothLine(std::vector<BendPoint> p, int rounds = 3) {
    for (int r = 0; r < rounds; ++r) {
        // The first and last points are kept, so the line still ends where its caller put it. A
        // line of n points grows to 2n - 2 per round: 4 control points become 6, 10, then 18. The
        // line must not be empty.
        std::vector<BendPoint> q{p.front()};
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            const BendPoint a = p[i], b = p[i + 1];
            if (i > 0) q.push_back({0.75f * a.y + 0.25f * b.y, 0.75f * a.z + 0.25f * b.z});
            if (i + 2 < p.size()) q.push_back({0.25f * a.y + 0.75f * b.y, 0.25f * a.z + 0.75f * b.z});
        }
        q.push_back(p.back());
        p = std::move(q);
    }
    return p;
}

// Leans a backrest: pieces drawn upright are turned back by `degrees` about
// the line through `pivot` along x.
struct Lean {
    Vec3 pivot;
    Quat turn;
    Lean(Vec3 p, float degrees) : pivot(p) {
        float a = degrees * tp::kDegToRad;
        // A positive angle tips up towards -z, the chair's back. At 10 degrees a point 0.4 above
        // the pivot moves back by about 0.07, and points below the pivot swing forward. A piece
        // needs both lean(position) and lean.turn; with the position alone it would shift but stay
        // upright.
        turn = Quat::fromTo(Vec3::up(), Vec3{0, std::cos(a), -std::sin(a)});
    }
    Vec3 operator()(Vec3 p) const { return pivot + turn * (p - pivot); }
    // The turn is about x, so a side-view point stays in its plane and x can be dropped.
    BendPoint operator()(BendPoint p) const {
        Vec3 v = (*this)(Vec3{0, p.y, p.z});
        return {v.y, v.z};
    }
};

// Slabs laid this way give their size as width, thickness, height. In lean.turn * kFaceForward the
// slab is stood up first and leaned after.
const Quat kFaceForward = Quat::fromTo(Vec3::up(), Vec3::forward());  // a slab's thickness along z

// Sizes shared by the seat styles.
struct SeatFrame {
    Vec3 h;             // seat half size
    float top, bottom;  // the seat box's faces
    float hx, hz;       // hips
    float legW;         // drawn leg width
    // The rig's own backrest height wins. Without one, lowBack counts in seat depths: 0.45 on a
    // seat 0.5 deep gives 0.225.
    float backH;        // backrest height above the seat (0: none)
    SeatFrame(const ChairLook& look, const ChairDims& d)
        : h(d.seatHalf), top(d.seatHalf.y), bottom(-d.seatHalf.y), hx(d.hipX), hz(d.hipZ),
          legW(2 * d.legRadius * look.legThickness),
          backH(d.backHeight > 0 ? d.backHeight : look.lowBack * 2 * d.seatHalf.z) {}
};

// Rails under the seat between the legs, as on any four-legged wooden chair.
void apron(Pieces& p, const SeatFrame& s, const ChairDims& d) {
    // A quarter of the upper leg, within limits: a 0.2 leg gives rails 0.05 high, a 0.4 leg stops
    // at 0.07. The rails end on the leg axes, so legs at least as thick as the rails hide the
    // joints.
    float height = std::clamp(d.upper * 0.25f, 0.03f, 0.07f), t = s.legW * 0.45f;
    float y = s.bottom - height / 2;
    for (float z : {-s.hz, s.hz}) p.add(Frame, tp::bevelBox({2 * s.hx, height, t}, t * 0.2f), {0, y, z});
    for (float x : {-s.hx, s.hx}) p.add(Frame, tp::bevelBox({t, height, 2 * s.hz}, t * 0.2f), {x, y, 0});
}

// Back posts standing on the back legs, leaned with the back.
void backPosts(Pieces& p, const SeatFrame& s, const Lean& lean, float width, float depth, LookRole role) {
    // Both ends are leaned and the bar takes its direction from them, so it needs no lean.turn.
    // The lower end starts at the seat's underside, which ties the post to the leg below.
    for (float x : {-s.hx, s.hx})
        p.bar(role, lean({x, s.bottom, -s.hz}), lean({x, s.top + s.backH, -s.hz}), width, depth, width * 0.2f);
}

void slatBack(Pieces& p, const ChairLook& look, const SeatFrame& s) {
    const Lean lean({0, s.top, -s.hz}, look.backLean);
    backPosts(p, s, lean, s.legW, s.legW, Frame);
    const float t = s.legW * 0.6f, rail = std::max(0.05f, s.backH * 0.16f), lowRail = rail * 0.6f;
    const float railTop = s.top + s.backH - rail / 2, railLow = s.top + s.backH * 0.22f;
    p.add(Frame, tp::bevelBox({2 * s.hx + s.legW * 0.4f, rail, t}, t * 0.3f), lean({0, railTop, -s.hz}), lean.turn);
    p.add(Frame, tp::bevelBox({2 * s.hx, lowRail, t * 0.8f}, t * 0.25f), lean({0, railLow, -s.hz}), lean.turn);
    const int n = std::max(1, look.pieces);
    // The room between the posts is shared equally, half of each share slat and half gap. With hx
    // 0.2, legW 0.04 and 3 slats, inner is 0.36, each slat is 0.06 wide and they stand at x =
    // -0.12, 0 and 0.12.
    const float inner = 2 * s.hx - s.legW, width = inner / float(n) * 0.5f;
    const float from = railLow + lowRail / 2, to = railTop - rail / 2, len = to - from;
    for (int i = 0; i < n; ++i) {
        float x = -inner / 2 + inner * (float(i) + 0.5f) / float(n);
        // The extra 0.01 sinks each slat end 0.005 into its rail, so the rails' rounded edges show
        // no gap.
        p.add(Frame, tp::bevelBox({width, len + 0.01f, t * 0.55f}, t * 0.2f), lean({x, from + len / 2, -s.hz}), lean.turn);
    }
}

void panelBack(Pieces& p, const ChairLook& look, const SeatFrame& s) {
    const Lean lean({0, s.top, -s.hz}, look.backLean);
    backPosts(p, s, lean, s.legW, s.legW, Frame);
    const float t = s.legW * 0.8f, crest = 0.06f, low = 0.035f;
    const float crestY = s.top + s.backH - crest / 2, lowY = s.top + 0.05f;
    p.add(Frame, tp::bevelBox({2 * s.hx + s.legW * 0.6f, crest, t}, 0.012f), lean({0, crestY, -s.hz}), lean.turn);
    p.add(Frame, tp::bevelBox({2 * s.hx, low, t * 0.8f}, 0.008f), lean({0, lowY, -s.hz}), lean.turn);
    // The panel keeps 0.008 clear of both rails. Its height works out as backH - 0.1435, so 0.5
    // leaves 0.3565, and a back of 0.1435 or less leaves no room for it.
    const float from = lowY + low / 2 + 0.008f, to = crestY - crest / 2 - 0.008f;
    p.add(Cover, tp::cushion({2 * s.hx - s.legW - 0.01f, 0.035f, to - from}, 0.012f, 0.008f),
          lean({0, (from + to) / 2, -s.hz + 0.004f}), lean.turn * kFaceForward);
}

// Called by slatSeat rather than by the back switch in seat(), because the rails take their height
// from the depth of a seat slat.
void lowRailBack(Pieces& p, const ChairLook& look, const SeatFrame& s, float slatDepth) {
    if (s.backH <= 0) return;
    const Lean lean({0, s.top, -s.hz}, look.backLean);
    backPosts(p, s, lean, s.legW * 0.5f, s.legW * 0.9f, Frame);
    // Half the post's depth plus half the rail's 0.022 thickness, so the rails lie against the
    // posts' front faces.
    const float z = -s.hz + s.legW * 0.45f + 0.011f;
    for (float at : {0.45f, 0.88f})
        p.add(Cover, tp::bevelBox({2 * s.h.x, slatDepth * 0.9f, 0.022f}, 0.006f), lean({0, s.top + s.backH * at, z}),
              lean.turn);
}

void roundedBack(Pieces& p, const ChairLook& look, const SeatFrame& s) {
    const Lean lean({0, s.top, -s.hz}, look.backLean);
    // The panel fills the top 62% of the back and so starts at 0.38 of its height. The stubs reach
    // up to 0.5, which buries their ends in the panel.
    const float panelH = s.backH * 0.62f, stubR = s.legW * 0.32f;
    for (float x : {-s.hx * 0.7f, s.hx * 0.7f})
        p.add(Legs, roundedRod(stubR, s.top + s.backH * 0.5f, s.top - 0.01f), lean({x, 0, -s.hz}), lean.turn);
    p.add(Trim, tp::bevelBox({2 * s.h.x * 0.94f, panelH, 0.045f}, 0.022f, 6),
          lean({0, s.top + s.backH - panelH / 2, -s.hz}), lean.turn);
}

// --- seats ---

void boardSeat(Pieces& p, const SeatFrame& s, const ChairDims& d) {
    p.add(Cover, tp::bevelBox(s.h * 2, std::min(0.01f, s.h.y * 0.5f)), {});
    apron(p, s, d);
}

void upholsteredSeat(Pieces& p, const SeatFrame& s, const ChairDims& d) {
    // The frame takes the lower 70% of the seat box. The cushion sinks 0.005 into it and rises
    // 0.04 above it, so on a thin seat it stands higher than the box.
    const float frameTop = s.bottom + s.h.y * 1.4f;
    p.add(Frame, tp::bevelBox({2 * s.h.x, frameTop - s.bottom, 2 * s.h.z}, 0.006f), {0, (frameTop + s.bottom) / 2, 0});
    const float pad = 0.045f;
    p.add(Cover, tp::cushion({2 * s.h.x - 0.03f, pad, 2 * s.h.z - 0.03f}, 0.015f, 0.01f), {0, frameTop - 0.005f + pad / 2, 0});
    apron(p, s, d);
}

void shellSeat(Pieces& p, const ChairLook& look, const SeatFrame& s, const ChairDims& d) {
    // The shell covers the seat, or the legs where they stand out beyond it.
    const float tube = d.legRadius * look.legThickness;
    const float halfW = std::max(s.h.x, s.hx + tube), halfD = std::max(s.h.z, s.hz + tube);
    const float th = 0.012f, backZ = -halfD + 0.02f;
    const Lean lean({0, s.top, backZ}, look.backLean);
    const float y = s.top - th / 2;  // the shell's top surface at the seat's top
    // Control points from the top of the back to the seat's rear corner, the front, and a lip
    // turned down. smoothLine cuts the two inner corners into curves. Just the first point is
    // leaned, since the others belong to the seat.
    std::vector<BendPoint> line = {lean(BendPoint{y + s.backH, backZ}), {y, backZ}, {y, halfD - 0.03f},
                                   {y - 0.035f, halfD + 0.01f}};
    p.add(Cover, tp::bentSlab(smoothLine(line), 2 * halfW, th), {});
    // A tube frame: side rails joining the legs and uprights behind the back.
    for (float x : {-s.hx, s.hx}) {
        p.rod(Frame, {x, s.bottom - tube * 0.5f, -s.hz}, {x, s.bottom - tube * 0.5f, s.hz}, tube);
        // Set behind the shell's centre line by its thickness plus the tube's radius, so the
        // upright does not cut through the back.
        Vec3 high = lean({x * 0.75f, s.top + s.backH * 0.55f, backZ - th - tube});
        p.rod(Frame, {x * 0.75f, s.bottom - tube * 0.5f, -s.hz}, high, tube);
    }
}

void slatSeat(Pieces& p, const ChairLook& look, const SeatFrame& s) {
    const int n = std::max(1, look.pieces);
    // The gaps come off the seat's depth first. With h.z 0.25 and 5 slats, (0.5 - 0.048) / 5 gives
    // slats 0.0904 deep, and the last one ends exactly at the front edge. The gaps together must
    // stay smaller than the seat's depth.
    const float gap = 0.012f, depth = (2 * s.h.z - float(n - 1) * gap) / float(n), thick = s.h.y * 1.6f;
    for (int i = 0; i < n; ++i)
        p.add(Cover, tp::bevelBox({2 * s.h.x, thick, depth}, 0.006f),
              {0, s.top - thick / 2, -s.h.z + depth / 2 + float(i) * (depth + gap)});
    const float bearer = 0.035f;
    for (float x : {-s.hx, s.hx})
        p.add(Frame, tp::bevelBox({s.legW * 0.6f, bearer, 2 * s.h.z - 0.02f}, 0.004f),
              {x, s.top - thick - bearer / 2, 0});
    lowRailBack(p, look, s, depth);
}

void sofaSeat(Pieces& p, const ChairLook& look, const SeatFrame& s) {
    const float armW = std::max(0.06f, 2 * s.h.x * 0.14f), backT = std::max(0.08f, 2 * s.h.z * 0.2f);
    const float armH = s.backH * 0.4f;
    p.add(Frame, tp::bevelBox(s.h * 2, std::min(0.025f, s.h.y)), {});
    for (float x : {-(s.h.x - armW / 2), s.h.x - armW / 2})
        p.add(Frame, tp::bevelBox({armW, 2 * s.h.y + armH, 2 * s.h.z}, armW * 0.45f, 4), {x, s.bottom + s.h.y + armH / 2, 0});
    p.add(Frame, tp::bevelBox({2 * s.h.x, 2 * s.h.y + s.backH, backT}, 0.035f, 4),
          {0, s.bottom + s.h.y + s.backH / 2, -s.h.z + backT / 2});
    const int n = std::max(1, look.pieces);
    // The cushions share the width left between the arms. With h.x 0.8 the arms are 0.224 wide,
    // and two cushions get 0.576 each, centred at x = -0.288 and 0.288.
    const float cw = (2 * s.h.x - 2 * armW) / float(n), cushH = std::max(0.05f, s.h.y * 0.8f);
    const float seatDepth = 2 * s.h.z - backT - 0.01f;
    const Lean lean({0, s.top + cushH, -s.h.z + backT}, look.backLean);
    // Standing on the seat cushion, this height brings the back cushion's top 0.4 of a seat
    // cushion above the backrest, before the lean.
    const float backCushH = s.backH - cushH * 0.6f;
    for (int i = 0; i < n; ++i) {
        float x = -s.h.x + armW + cw * (float(i) + 0.5f);
        p.add(Cover, tp::cushion({cw - 0.006f, cushH, seatDepth}, 0.025f, 0.012f), {x, s.top + cushH / 2 - 0.005f, backT / 2});
        p.add(Cover, tp::cushion({cw - 0.006f, 0.07f, backCushH}, 0.03f, 0.015f),
              lean({x, s.top + cushH + backCushH / 2, -s.h.z + backT + 0.035f}), lean.turn * kFaceForward);
    }
}

void slingSeat(Pieces& p, const ChairLook& look, const SeatFrame& s, const ChairDims& d) {
    const float tube = d.legRadius * look.legThickness;
    // Pivots at the seat's underside, not its top as the other backs do, so the posts' feet stay
    // on the back legs.
    const Lean lean({0, s.bottom, -s.hz}, look.backLean);
    const float railY = s.bottom + tube, frontY = s.top, armY = s.top + s.backH * 0.32f;
    for (float x : {-s.hx, s.hx}) {
        p.rod(Frame, {x, railY, -s.hz}, {x, railY, s.hz}, tube);                        // side rail
        p.rod(Frame, lean({x, s.bottom, -s.hz}), lean({x, s.top + s.backH, -s.hz}), tube);  // back post
        p.rod(Frame, {x, s.bottom, s.hz}, {x, armY, s.hz}, tube);                       // arm post
        p.add(Frame, tp::bevelBox({0.05f, 0.018f, 2 * s.hz + 0.08f}, 0.007f), {x, armY + 0.009f, 0.02f});
    }
    p.rod(Frame, {-s.hx, frontY, s.hz}, {s.hx, frontY, s.hz}, tube);
    p.rod(Frame, lean({-s.hx, s.top + s.backH, -s.hz}), lean({s.hx, s.top + s.backH, -s.hz}), tube);
    // The canvas: from the top bar down the back, sagging under the seat's
    // top, up to the front rail.
    std::vector<BendPoint> line = {lean(BendPoint{s.top + s.backH - tube, -s.hz + tube}),
                                   lean(BendPoint{s.top + 0.02f, -s.hz + tube}),
                                   {s.top - 0.06f, -s.hz * 0.25f},
                                   {frontY - tube, s.hz}};
    // The width is the clear space between the two back posts, less 0.002 at each side, so the
    // canvas does not touch the tubes.
    p.add(Cover, tp::bentSlab(smoothLine(line), 2 * s.hx - 2 * tube - 0.004f, 0.008f), {});
}

void roundedSeat(Pieces& p, const SeatFrame& s) {
    // Thicker than the seat box but level with its top, so the extra 0.4 of h.y hangs below and
    // covers the tops of the legs.
    const float thick = s.h.y * 2.4f;
    p.add(Cover, tp::bevelBox({2 * s.h.x, thick, 2 * s.h.z}, thick * 0.45f, 6), {0, s.top - thick / 2, 0});
}

void officeSeat(Pieces& p, const ChairLook& look, const SeatFrame& s, const ChairDims& d) {
    const float pad = std::max(2 * s.h.y, 0.06f);
    p.add(Cover, tp::cushion({2 * s.h.x, pad, 2 * s.h.z}, 0.03f, 0.012f), {0, s.top - pad / 2 + 0.005f, 0});
    p.add(Frame, tp::bevelBox({2 * s.h.x * 0.92f, 0.018f, 2 * s.h.z * 0.92f}, 0.008f), {0, s.top - pad, 0});
    const float mech = 0.045f;
    p.add(Frame, tp::bevelBox({0.12f, mech, 0.15f}, 0.01f), {0, s.top - pad - mech / 2, 0});
    // The gas lift's piston, down into the sleeve on the base.
    if (d.liftGap > 0) p.rod(Frame, {0, s.top - pad - mech, 0}, {0, s.bottom - d.liftGap - 0.01f, 0}, 0.018f, 16);
    // The back on a curved bar from under the seat.
    const float under = s.top - pad - mech * 0.6f;
    const Lean lean({0, s.top, -s.h.z}, look.backLean);
    // Runs back under the seat, turns up 0.035 behind its rear edge and ends at 0.6 of the back's
    // height. The back cushion starts at 0.2, so the bar's end is hidden behind it.
    std::vector<BendPoint> bar = {{under, -0.04f}, {under, -s.h.z - 0.035f}, lean(BendPoint{s.top + s.backH * 0.6f, -s.h.z - 0.035f})};
    p.add(Frame, tp::bentSlab(smoothLine(bar), 0.07f, 0.014f), {});
    const float backH = s.backH * 0.8f;
    p.add(Cover, tp::cushion({2 * s.h.x * 0.88f, 0.065f, backH}, 0.03f, 0.012f),
          lean({0, s.top + s.backH - backH / 2, -s.h.z - 0.005f}), lean.turn * kFaceForward);
    // Armrests: a post from under the seat at each side, a pad on top.
    const float armH = s.backH * 0.38f, x = s.h.x + 0.014f;
    for (float side : {-1.0f, 1.0f}) {
        p.bar(Frame, {side * 0.05f, under, -0.03f}, {side * x, under, -0.03f}, 0.024f, 0.03f, 0.006f);
        // Starts 0.012 lower, half the cross bar's thickness, so the corner where the two bars
        // meet is filled.
        p.bar(Frame, {side * x, under - 0.012f, -0.03f}, {side * x, s.top + armH, -0.03f}, 0.024f, 0.03f, 0.006f);
        p.add(Frame, tp::bevelBox({0.055f, 0.025f, 2 * s.h.z * 0.55f}, 0.011f), {side * x, s.top + armH + 0.012f, -0.02f});
    }
}

PartMeshes seat(const ChairLook& look, const ChairDims& d) {
    Pieces p;
    const SeatFrame s(look, d);
    switch (look.seat) {
        case SeatStyle::Board: boardSeat(p, s, d); break;
        case SeatStyle::Shell: shellSeat(p, look, s, d); break;
        case SeatStyle::Upholstered: upholsteredSeat(p, s, d); break;
        case SeatStyle::Slats: slatSeat(p, look, s); break;
        case SeatStyle::Sofa: sofaSeat(p, look, s); break;
        case SeatStyle::Sling: slingSeat(p, look, s, d); break;
        case SeatStyle::Rounded: roundedSeat(p, s); break;
        case SeatStyle::Office: officeSeat(p, look, s, d); break;
    }
    if (s.backH > 0) {
        switch (look.back) {
            case BackStyle::None: break;
            case BackStyle::Slats: slatBack(p, look, s); break;
            case BackStyle::Panel: panelBack(p, look, s); break;
            case BackStyle::LowRail: break;  // the slat seat sizes it to its slats
            case BackStyle::Rounded: roundedBack(p, look, s); break;
        }
    }
    // Must come after the last add: it sizes the occlusion arrays to the vertices present now, and
    // a piece added later would neither cast nor take shade.
    p.shadeEachOther();
    return p.meshes;
}

// --- legs: a segment hangs from its joint at y = 0; the lower one reaches the ground ---

PartMeshes leg(const ChairLook& look, const ChairDims& d, bool lowerSegment) {
    Pieces p;
    const float R = d.legRadius * look.legThickness, w = 2 * R;
    const float len = lowerSegment ? d.lower : d.upper;
    // Uses the collider's radius, not the drawn R, so legThickness changes a leg's width but not
    // its reach. A lower segment of 0.2 with radius 0.02 ends at -0.22.
    const float end = lowerSegment ? -(d.lower + d.legRadius) : -d.upper;  // the foot touches the ground
    switch (look.legs) {
        case LegStyle::Square: {
            // The segments overlap by their rounding at the knee, so a straight leg shows no notch.
            const float bevel = w * 0.18f, from = lowerSegment ? bevel : 0, to = lowerSegment ? end : end - bevel;
            p.add(Legs, tp::bevelBox({w, from - to, w}, bevel), {0, (from + to) / 2, 0});
            break;
        }
        case LegStyle::Tube:
        case LegStyle::Dowel:
        case LegStyle::Stem: {
            const bool stem = look.legs == LegStyle::Stem;
            const bool glide = look.legs == LegStyle::Tube && lowerSegment;
            const float glideH = 0.018f;
            // A stem stops short above the wheel to leave room for the fork, a tube stops glideH
            // above the ground so the glide fills the rest, and other rods run to the segment's
            // end.
            const float foot = stem && lowerSegment ? -len + d.wheelRadius * 0.9f : glide ? end + glideH : end;
            p.rod(Legs, {0, 0, 0}, {0, foot, 0}, R);
            if (lowerSegment) p.add(Legs, ball(R * 1.02f), {});  // fills the knee when it bends
            if (glide) p.add(Trim, tp::taperedCylinder(R * 1.25f, R * 1.1f, glideH, 12), {0, end + glideH / 2, 0});
            if (stem && lowerSegment)  // the caster's fork over its wheel
                p.add(Legs, tp::bevelBox({d.wheelWidth * 0.6f, 0.03f, d.wheelRadius * 1.5f}, 0.01f), {0, foot - 0.005f, 0});
            break;
        }
        // The upper profile ends at 0.8 R and the lower one begins at 0.8 R, so the two meet flush
        // at the knee. Change both together.
        case LegStyle::Turned:
            if (lowerSegment)
                p.add(Legs, tp::lathe({{R * 0.55f, end}, {R * 0.7f, end + 0.012f}, {R * 0.88f, -len * 0.86f},
                                       {R * 0.9f, -len * 0.8f}, {R * 0.62f, -len * 0.74f}, {R * 0.74f, -len * 0.25f},
                                       {R * 0.8f, 0}}),
                      {});
            else
                p.add(Legs, tp::lathe({{R * 0.8f, end}, {R * 0.86f, -len * 0.6f}, {R * 1.0f, -len * 0.36f},
                                       {R * 1.15f, -len * 0.3f}, {R * 1.15f, -len * 0.26f}, {R * 0.85f, -len * 0.22f},
                                       {R * 1.0f, -len * 0.15f}, {R * 1.0f, 0}}),
                      {});
            break;
        case LegStyle::Bar:
            if (lowerSegment) {
                const float pad = 0.016f, from = w * 0.1f, to = end + pad;
                p.add(Legs, tp::bevelBox({w * 0.5f, from - to, w * 1.3f}, w * 0.1f), {0, (from + to) / 2, 0});
                p.add(Legs, tp::bevelBox({w * 0.8f, pad, w * 2.2f}, 0.005f), {0, end + pad / 2, 0});
            } else {
                // end is negative here, so -end is the length. The extra w * 0.1 reaches past the
                // knee, where the lower bar starts the same amount above it.
                p.add(Legs, tp::bevelBox({w * 0.5f, -end + w * 0.1f, w * 1.3f}, w * 0.1f), {0, (end - w * 0.1f) / 2, 0});
            }
            break;
        case LegStyle::Stout:
            p.add(Legs, tp::lathe({{R * (lowerSegment ? 0.78f : 1.0f), end}, {R * (lowerSegment ? 0.84f : 1.02f), end + 0.006f},
                                   {R * (lowerSegment ? 1.0f : 1.15f), 0}}),
                  {});
            break;
        case LegStyle::Chunky:
            if (lowerSegment) {
                const float foot = R * 1.3f;
                // The rod's top arc is centred on y = 0, the knee, and the upper segment's bottom
                // arc is centred on the same point. The two round ends therefore stay joined at
                // any bend. The rod runs down to the ball's centre, and the ball just touches the
                // ground.
                p.add(Legs, roundedRod(R, R, end + foot), {});
                p.add(Legs, ball(foot), {0, end + foot, 0});
            } else {
                p.add(Legs, roundedRod(R, R * 0.5f, end - R), {});
            }
            break;
    }
    return p.meshes;
}

// --- the office chair's base and wheels; the bench's boards ---

PartMeshes base(const ChairDims& d) {
    Pieces p;
    const float t = d.baseSize.y;
    p.add(Legs, tp::lathe({{0.05f, -t / 2}, {0.055f, -t / 4}, {0.05f, t / 2}, {0.03f, t / 2 + 0.01f}}, 20), {});
    // The gas lift's sleeve: the seat's piston slides into it as the seat sinks.
    p.add(Legs, tp::lathe({{0.03f, t / 2}, {0.03f, t / 2 + d.liftGap * 0.55f}, {0.026f, t / 2 + d.liftGap * 0.55f + 0.008f}}, 16), {});
    // Five spokes: one to each hip, where the legs hang, and one to the back.
    const float reach = std::hypot(d.hipX, d.hipZ);
    const Vec3 tips[5] = {{-d.hipX, 0, -d.hipZ}, {-d.hipX, 0, d.hipZ}, {d.hipX, 0, d.hipZ}, {d.hipX, 0, -d.hipZ}, {0, 0, -reach}};
    for (Vec3 tip : tips) {
        Vec3 dir = tip.normalized();
        // Starts inside the hub, whose radius is about 0.05, and stops 0.005 short of the tip,
        // where the small socket added next covers the end. The hips must not both be at zero, or
        // the spokes would have no direction.
        p.bar(Legs, dir * 0.03f + Vec3{0, t * 0.1f, 0}, tip - dir * 0.005f, 0.04f, 0.028f, 0.01f);
        p.add(Legs, tp::lathe({{0.02f, -0.015f}, {0.022f, 0.0f}, {0.018f, 0.012f}}, 12), tip);
    }
    return p.meshes;
}

PartMeshes wheel(const ChairDims& d) {
    // Twin caster wheels side by side on the axle, which runs along x.
    Pieces p;
    // With wheelWidth 0.1 each tyre is 0.022 wide. Centres at 0.62 of that to either side leave a
    // slit of about 0.005 between the twins, and the axle sticks out slightly past both.
    const float r = d.wheelRadius, w = std::min(0.03f, d.wheelWidth * 0.22f);
    const Mesh tyre = tp::lathe({{0, -w / 2}, {r * 0.82f, -w / 2}, {r, -w / 4}, {r, w / 4}, {r * 0.82f, w / 2}, {0, w / 2}}, 18);
    const Quat alongX = Quat::fromTo(Vec3::up(), Vec3::right());
    for (float x : {-w * 0.62f, w * 0.62f}) p.add(Trim, tyre, {x, 0, 0}, alongX);
    p.rod(Trim, {-w * 1.15f, 0, 0}, {w * 1.15f, 0, 0}, r * 0.22f);
    return p.meshes;
}

PartMeshes board(const ChairDims& d) {
    Pieces p;
    // The rounding is a fixed 0.006 per edge, so the board should be at least 0.012 in each
    // direction.
    p.add(Cover, tp::bevelBox(d.boardSize, 0.006f), {});
    return p.meshes;
}

}  // namespace

// Base, wheel and board take their shape from the sizes alone; the look does not change them.
// Roles a part does not use come back as empty meshes, so callers must expect those.
PartMeshes lookPieces(LookPart part, const ChairLook& look, const ChairDims& dims) {
    switch (part) {
        case LookPart::Seat: return seat(look, dims);
        case LookPart::UpperLeg: return leg(look, dims, false);
        case LookPart::LowerLeg: return leg(look, dims, true);
        case LookPart::Base: return base(dims);
        case LookPart::Wheel: return wheel(dims);
        case LookPart::Board: return board(dims);
    }
    // Reached just for a value outside the enum; gives four empty meshes.
    return {};
}

}  // namespace tetrapod
