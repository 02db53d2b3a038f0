/*
 * Builds furniture-like solids (rounded boxes, cushions, turned profiles, rings, bent slabs) and
 * merges meshes into one. Each public builder first checks its arguments and throws
 * std::invalid_argument on a bad one, then lays out vertices with outward normals, usually as a
 * grid, and joins them into triangles. The normals come first because addTriangle uses them to
 * decide the winding. Open ends are closed with flat fans that have vertices of their own, and
 * appendMesh places finished pieces into a larger mesh.
 */
#include "engine/render/mesh_shapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

namespace tp {

namespace {

// The sharpest turn between two lathe steps that is still shaded as one smooth surface; a greater
// turn becomes a hard edge.
constexpr float kCreaseDeg = 35.0f;

void require(bool ok, const char* shape, const std::string& what) {
    if (!ok) throw std::invalid_argument(std::string(shape) + ": " + what);
}
// Rejects NaN and infinity as well as zero and negative values.
bool positive(float v) { return std::isfinite(v) && v > 0; }
std::string show(float v) { return std::to_string(v); }
std::string show(Vec3 v) { return "(" + show(v.x) + ", " + show(v.y) + ", " + show(v.z) + ")"; }
void requireSegments(int n, int least, const char* shape) {
    require(n >= least && n <= 256, shape, "segments must be " + std::to_string(least) + " to 256, not " + std::to_string(n));
}

uint32_t addVertex(Mesh& m, Vec3 p, Vec3 n) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    return uint32_t(m.positions.size() - 1);
}

// Every builder winds its triangles here: by the vertices' normals, so the
// face points out whatever order the grid walked in. Collapsed triangles (at
// a tip, or where a rounded edge has no width) are left out.
void addTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    Vec3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[c];
    Vec3 face = (pb - pa).cross(pc - pa);
    // The squared length of the cross product is the square of twice the area, so this drops
    // triangles whose doubled area is below 1e-12.
    if (face.sqrLength() < 1e-24f) return;
    // The sum of the three normals stands for the outward side. It has to point clearly to one
    // side of the face, so callers must set sensible normals before joining vertices.
    if (face.dot(m.normals[a] + m.normals[b] + m.normals[c]) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}
void addQuad(Mesh& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    addTriangle(m, a, b, c);
    addTriangle(m, a, c, d);
}

// Rows x cols vertices laid out row by row, joined into quads.
void joinGrid(Mesh& m, uint32_t first, size_t rows, size_t cols, bool wrapCols = false) {
    // With wrapCols the last column is joined back to the first, giving cols quads per row instead
    // of cols - 1; the modulo below only matters in that case. A wrapped grid must not repeat its
    // first column.
    size_t quadCols = wrapCols ? cols : cols - 1;
    for (size_t r = 0; r + 1 < rows; ++r)
        for (size_t c = 0; c < quadCols; ++c) {
            size_t c1 = (c + 1) % cols;
            addQuad(m, first + uint32_t(r * cols + c), first + uint32_t(r * cols + c1),
                    first + uint32_t((r + 1) * cols + c1), first + uint32_t((r + 1) * cols + c));
        }
}

// Coordinates along one axis of a rounded box face: `steps` per half of the
// rounded edge, spaced so the normals turn by equal angles, and `interior`
// steps across the flat middle.
std::vector<float> axisSamples(float half, float bevel, int steps, int interior) {
    float inner = half - bevel;
    std::vector<float> s;
    if (bevel <= 0) {
        s.push_back(-half);
    } else {
        for (int k = 0; k <= steps; ++k) {
            float a = (kPi / 4) * float(steps - k) / float(steps);
            // A point at height bevel above the inner box and bevel * tan(a) to the side has a
            // normal tilted by a. Each face covers 45 degrees of an edge and its neighbour the
            // other 45. With half = 0.5, bevel = 0.1 and steps = 2 the samples are -0.5, -0.441
            // and -0.4.
            s.push_back(-inner - bevel * std::tan(a));
        }
    }
    const size_t rim = s.size();
    for (int k = 1; k < interior; ++k) s.push_back(-inner + 2 * inner * float(k) / float(interior));
    // Mirrors the first rim from the inside outwards, so the samples stay in ascending order: 0.4,
    // 0.441, 0.5 in the example above. When the bevel takes up the whole half, the two innermost
    // samples coincide and addTriangle drops the empty strip.
    for (size_t k = rim; k-- > 0;) s.push_back(-s[k]);
    return s;
}

// A box with rounded edges as six face grids: each grid point is pushed out
// from the inner box (the box shrunk by the bevel) to the bevel's distance.
Mesh roundedBox(Vec3 size, float bevel, int steps, int interior) {
    Mesh m;
    const float half[3] = {size.x / 2, size.y / 2, size.z / 2};
    float inner[3];
    std::vector<float> samples[3];
    for (int a = 0; a < 3; ++a) {
        inner[a] = half[a] - bevel;
        samples[a] = axisSamples(half[a], bevel, steps, interior);
    }
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            uint32_t first = uint32_t(m.positions.size());
            for (float su : samples[u]) {
                for (float sv : samples[v]) {
                    float p[3];
                    p[axis] = sign * half[axis];
                    p[u] = su;
                    p[v] = sv;
                    Vec3 face{axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0};
                    // Without a bevel there is no distance to push out by and the direction below
                    // would be zero, so the face keeps its flat normal and sharp edges.
                    if (bevel <= 0) {
                        addVertex(m, {p[0], p[1], p[2]}, face);
                        continue;
                    }
                    float c[3];
                    // Finds the nearest point of the inner box. For half = 0.5 and bevel = 0.1,
                    // the grid point (0.5, 0.5, 0) clamps to (0.4, 0.4, 0); the direction is
                    // (0.707, 0.707, 0) and the vertex lands at (0.471, 0.471, 0). Neighbouring
                    // faces compute the same point and normal along their shared border, so the
                    // shading runs on without a seam.
                    for (int k = 0; k < 3; ++k) c[k] = std::clamp(p[k], -inner[k], inner[k]);
                    Vec3 out = Vec3{p[0] - c[0], p[1] - c[1], p[2] - c[2]}.normalized();
                    addVertex(m, Vec3{c[0], c[1], c[2]} + out * bevel, out);
                }
            }
            joinGrid(m, first, samples[u].size(), samples[v].size());
        }
    }
    return m;
}

// Area-weighted normals shared by every vertex at the same place, for shapes
// bent after they were built.
void smoothNormals(Mesh& m) {
    auto key = [](Vec3 p) {
        // Positions are compared after rounding to 1e-5 units, because vertices made by different
        // faces can differ in their last bits.
        auto q = [](float v) { return long(std::lround(double(v) * 1e5)); };
        return std::tuple{q(p.x), q(p.y), q(p.z)};
    };
    std::map<std::tuple<long, long, long>, Vec3> sum;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
        // Left unnormalized on purpose: its length is twice the triangle's area, which gives the
        // weighting.
        Vec3 face = (b - a).cross(c - a);
        for (Vec3 p : {a, b, c}) sum[key(p)] += face;
    }
    for (size_t i = 0; i < m.positions.size(); ++i) {
        auto it = sum.find(key(m.positions[i]));
        // A vertex that no triangle uses, or whose faces cancel out, keeps the normal it had.
        if (it != sum.end() && it->second.sqrLength() > 0) m.normals[i] = it->second.normalized();
    }
}

// The rim must not repeat its first point, since the modulo closes the loop. The centre has to see
// the whole rim, as every triangle starts from it.
void addFan(Mesh& m, Vec3 centre, const std::vector<Vec3>& rim, Vec3 normal) {
    uint32_t c = addVertex(m, centre, normal);
    uint32_t first = uint32_t(m.positions.size());
    for (Vec3 p : rim) addVertex(m, p, normal);
    for (size_t k = 0; k < rim.size(); ++k) addTriangle(m, c, first + uint32_t(k), first + uint32_t((k + 1) % rim.size()));
}

}  // namespace

Mesh bevelBox(Vec3 size, float bevel, int segments) {
    require(positive(size.x) && positive(size.y) && positive(size.z), "bevelBox", "size must be positive, not " + show(size));
    require(std::isfinite(bevel) && bevel >= 0, "bevelBox", "bevel must be 0 or more, not " + show(bevel));
    requireSegments(segments, 1, "bevelBox");
    // The bevel cannot exceed half the smallest side: a box of 1 x 0.2 x 1 with bevel 0.3 gets
    // 0.1, which rounds its narrow sides completely.
    float r = std::min({bevel, size.x / 2, size.y / 2, size.z / 2});
    // Segments count the whole rounded edge, while roundedBox wants steps per half, rounded up: 3
    // segments give 2 steps, the same as 4.
    Mesh m = roundedBox(size, r, std::max(1, (segments + 1) / 2), 1);
    m.name = "BevelBox";
    return m;
}

Mesh cushion(Vec3 size, float bevel, float puff, int segments) {
    require(positive(size.x) && positive(size.y) && positive(size.z), "cushion", "size must be positive, not " + show(size));
    require(positive(bevel), "cushion", "bevel must be positive, not " + show(bevel));
    require(std::isfinite(puff) && puff >= 0, "cushion", "puff must be 0 or more, not " + show(puff));
    requireSegments(segments, 1, "cushion");
    float r = std::min({bevel, size.x / 2, size.y / 2, size.z / 2});
    // The flat middle is split too, so the bulge can curve.
    Mesh m = roundedBox(size, r, std::max(1, (segments + 1) / 2), 6);
    const float hx = size.x / 2, hy = size.y / 2, hz = size.z / 2;
    for (Vec3& p : m.positions) {
        // The bulge is 1 in the middle and falls to 0 at the outer edges in x and z, so the
        // outline keeps its size.
        float fx = 1 - (p.x / hx) * (p.x / hx), fz = 1 - (p.z / hz) * (p.z / hz);
        // Scaling y moves the top up and the bottom down alike. With size.y = 0.2 and puff = 0.05
        // the middle of the top goes from 0.1 to 0.1 * (1 + 0.5) = 0.15, exactly puff higher;
        // halfway to one edge it reaches 0.1375. The clamps keep rounding just past an edge from
        // pulling it inwards.
        p.y *= 1 + (puff / hy) * std::max(fx, 0.0f) * std::max(fz, 0.0f);
    }
    // The normals still describe the flat box, so they are rebuilt from the bent triangles.
    smoothNormals(m);
    m.name = "Cushion";
    return m;
}

// Turns the profile round y, and the order of its points decides which side is outside: a step
// going up faces away from the axis, a step going down faces towards it. A cup can thus run up its
// outer wall and down its inner one.
Mesh lathe(const std::vector<LathePoint>& profile, int segments) {
    require(profile.size() >= 2, "lathe", "a profile needs at least 2 points");
    bool anyRadius = false;
    for (const LathePoint& p : profile) {
        require(std::isfinite(p.y) && std::isfinite(p.radius) && p.radius >= 0, "lathe",
                "profile point (" + show(p.radius) + ", " + show(p.y) + ") must be finite with a radius of 0 or more");
        anyRadius = anyRadius || p.radius > 0;
    }
    require(anyRadius, "lathe", "every profile radius is 0");
    requireSegments(segments, 3, "lathe");

    // Outward normal (radial, y) of each profile step; zero for a step of no length.
    const size_t n = profile.size();
    std::vector<std::pair<float, float>> stepNormal(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        float dr = profile[i + 1].radius - profile[i].radius, dy = profile[i + 1].y - profile[i].y;
        float len = std::hypot(dr, dy);
        // This is the step turned by a right angle. Straight up (dr = 0, dy = 1) gives (1, 0),
        // away from the axis; straight outwards (dr = 1, dy = 0) gives (0, -1), facing down.
        stepNormal[i] = len > 0 ? std::pair{dy / len, -dr / len} : std::pair{0.0f, 0.0f};
    }
    Mesh m;
    m.name = "Lathe";
    auto ring = [&](const LathePoint& p, std::pair<float, float> nrm) {
        float len = std::hypot(nrm.first, nrm.second);
        // Normalizing here lets callers pass the plain sum of two step normals.
        if (len > 0) nrm = {nrm.first / len, nrm.second / len};
        uint32_t first = uint32_t(m.positions.size());
        for (int s = 0; s <= segments; ++s) {
            // The seam's two columns meet exactly, so welding finds them one place.
            float a = s == segments ? 0 : 2 * kPi * float(s) / float(segments);
            float c = std::cos(a), sn = std::sin(a);
            addVertex(m, {p.radius * c, p.y, p.radius * sn}, {nrm.first * c, nrm.second, nrm.first * sn});
        }
        return first;
    };
    // Each step joins the ring its start point offers onwards to the ring its end point takes in.
    const float creaseCos = std::cos(kCreaseDeg * kDegToRad);
    // A point's ringIn ends the step before it and its ringOut starts the step after it. They are
    // the same ring on a smooth point and two rings, with different normals, on a crease.
    std::vector<uint32_t> ringIn(n), ringOut(n);
    for (size_t i = 0; i < n; ++i) {
        auto in = i > 0 ? stepNormal[i - 1] : std::pair{0.0f, 0.0f};
        auto out = i + 1 < n ? stepNormal[i] : std::pair{0.0f, 0.0f};
        bool hasIn = in.first != 0 || in.second != 0, hasOut = out.first != 0 || out.second != 0;
        float cosTurn = in.first * out.first + in.second * out.second;
        // The cosine falls as the turn grows, so below cos(35 degrees) = 0.819 means a sharper
        // turn. A right-angled corner gives 0 and is split; a 20 degree bend gives 0.94 and shares
        // one ring. End points and points beside a step of no length have only one normal and are
        // not split.
        if (hasIn && hasOut && cosTurn < creaseCos) {
            ringIn[i] = ring(profile[i], in);
            ringOut[i] = ring(profile[i], out);
        } else {
            ringIn[i] = ringOut[i] = ring(profile[i], {in.first + out.first, in.second + out.second});
        }
    }
    for (size_t i = 0; i + 1 < n; ++i)
        for (uint32_t s = 0; s < uint32_t(segments); ++s)
            addQuad(m, ringOut[i] + s, ringOut[i] + s + 1, ringIn[i + 1] + s + 1, ringIn[i + 1] + s);
    auto cap = [&](const LathePoint& p, float ny) {
        // A profile that ends on the axis is already closed by its tip.
        if (p.radius <= 0) return;
        std::vector<Vec3> rim;
        for (int s = 0; s < segments; ++s) {
            float a = 2 * kPi * float(s) / float(segments);
            rim.push_back({p.radius * std::cos(a), p.y, p.radius * std::sin(a)});
        }
        addFan(m, {0, p.y, 0}, rim, {0, ny, 0});
    };
    cap(profile.front(), -1);
    cap(profile.back(), 1);
    return m;
}

Mesh taperedCylinder(float bottomRadius, float topRadius, float height, int segments) {
    require(positive(bottomRadius) && positive(topRadius), "taperedCylinder",
            "radii must be positive, not " + show(bottomRadius) + " and " + show(topRadius));
    require(positive(height), "taperedCylinder", "height must be positive, not " + show(height));
    // Bottom point first, so that the wall faces outwards; lathe also adds both end caps and
    // checks the segment count.
    Mesh m = lathe({{bottomRadius, -height / 2}, {topRadius, height / 2}}, segments);
    m.name = "TaperedCylinder";
    return m;
}

Mesh torus(float ringRadius, float tubeRadius, float arcDegrees, int ringSegments, int tubeSegments) {
    require(positive(ringRadius) && positive(tubeRadius), "torus",
            "radii must be positive, not " + show(ringRadius) + " and " + show(tubeRadius));
    require(std::isfinite(arcDegrees) && arcDegrees > 0 && arcDegrees <= 360, "torus",
            "arc must be above 0 and at most 360 degrees, not " + show(arcDegrees));
    requireSegments(ringSegments, 3, "torus");
    requireSegments(tubeSegments, 3, "torus");
    Mesh m;
    m.name = "Torus";
    const float arc = arcDegrees * kDegToRad;
    const bool closed = arcDegrees >= 360;
    // Keeps the segment length about the same for a partial ring: 24 segments over 90 degrees make
    // 6, with fractions rounded up.
    const int rings = closed ? ringSegments : std::max(1, int(std::ceil(float(ringSegments) * arcDegrees / 360)));
    auto centre = [&](float t) { return Vec3{ringRadius * std::cos(t), 0, ringRadius * std::sin(t)}; };
    auto around = [&](float t, float p) { return Vec3{std::cos(t) * std::cos(p), std::sin(p), std::sin(t) * std::cos(p)}; };
    uint32_t first = uint32_t(m.positions.size());
    for (int i = 0; i <= rings; ++i) {
        // The last ring of a full circle reuses angle 0 rather than 2 pi, so it matches the first
        // ring exactly instead of missing it by a rounding error.
        float t = closed && i == rings ? 0 : arc * float(i) / float(rings);
        for (int j = 0; j < tubeSegments; ++j) {
            Vec3 d = around(t, 2 * kPi * float(j) / float(tubeSegments));
            addVertex(m, centre(t) + d * tubeRadius, d);
        }
    }
    joinGrid(m, first, size_t(rings + 1), size_t(tubeSegments), true);
    if (!closed) {
        for (float t : {0.0f, arc}) {
            std::vector<Vec3> rim;
            for (int j = 0; j < tubeSegments; ++j) rim.push_back(centre(t) + around(t, 2 * kPi * float(j) / float(tubeSegments)) * tubeRadius);
            Vec3 along{-std::sin(t), 0, std::cos(t)};
            // along is the direction in which the arc advances, so the start cap faces backwards
            // and the end cap forwards.
            addFan(m, centre(t), rim, t == 0 ? -along : along);
        }
    }
    return m;
}

Mesh bentSlab(const std::vector<BendPoint>& path, float width, float thickness, int edgeSegments) {
    require(path.size() >= 2, "bentSlab", "a path needs at least 2 points");
    for (size_t i = 0; i < path.size(); ++i) {
        require(std::isfinite(path[i].y) && std::isfinite(path[i].z), "bentSlab", "path points must be finite");
        require(i == 0 || std::hypot(path[i].y - path[i - 1].y, path[i].z - path[i - 1].z) > 0, "bentSlab",
                "path point " + std::to_string(i) + " repeats the one before");
    }
    require(positive(width) && positive(thickness), "bentSlab",
            "width and thickness must be positive, not " + show(width) + " and " + show(thickness));
    // Keeps cx below from going negative, which would make the two rounded edges cross over.
    require(thickness <= width, "bentSlab", "thickness " + show(thickness) + " exceeds width " + show(width));
    requireSegments(edgeSegments, 1, "bentSlab");

    Mesh m;
    m.name = "BentSlab";
    // The cross-section: a flat top and bottom between two half-round edges,
    // as (across x, along the normal, normal x, normal along the normal).
    struct Rim {
        float s, q, ns, nq;
    };
    std::vector<Rim> loop;
    const float r = thickness / 2, cx = width / 2 - r;
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k <= edgeSegments; ++k) {
            // The right edge turns from -90 to 90 degrees and the left from 90 to 270, which makes
            // one continuous loop. For width 0.4 and thickness 0.1, r is 0.05 and cx 0.15: the
            // loop goes from (0.15, -0.05) to (0.15, 0.05), across to (-0.15, 0.05) and down to
            // (-0.15, -0.05). The wrapped grid adds the flat bottom.
            float a = -kPi / 2 + kPi * float(k) / float(edgeSegments) + (side ? kPi : 0);
            float c = std::cos(a), sn = std::sin(a);
            loop.push_back({(side ? -cx : cx) + r * c, r * sn, c, sn});
        }
    const size_t n = path.size();
    std::vector<Vec3> centres(n), tangents(n), normals(n);
    for (size_t i = 0; i < n; ++i) {
        // An inner point takes its direction from the neighbours on both sides, which splits the
        // bend evenly; the end points use their single adjoining step.
        const BendPoint& a = path[i == 0 ? 0 : i - 1];
        const BendPoint& b = path[i + 1 == n ? i : i + 1];
        Vec3 t = Vec3{0, b.y - a.y, b.z - a.z}.normalized();
        centres[i] = {0, path[i].y, path[i].z};
        tangents[i] = t;
        // The tangent turned by a right angle in the y-z plane: a path running along +z has its
        // top facing +y.
        normals[i] = {0, t.z, -t.y};
    }
    uint32_t first = uint32_t(m.positions.size());
    for (size_t i = 0; i < n; ++i)
        for (const Rim& p : loop)
            addVertex(m, centres[i] + Vec3{p.s, 0, 0} + normals[i] * p.q, Vec3{p.ns, 0, 0} + normals[i] * p.nq);
    joinGrid(m, first, n, loop.size(), true);
    for (size_t i : {size_t(0), n - 1}) {
        std::vector<Vec3> rim;
        for (const Rim& p : loop) rim.push_back(centres[i] + Vec3{p.s, 0, 0} + normals[i] * p.q);
        addFan(m, centres[i], rim, i == 0 ? -tangents[i] : tangents[i]);
    }
    return m;
}

// The checks come before any change, so a rejected piece leaves the target as it was. The piece is
// read while the target grows, so they must be two different meshes.
void appendMesh(Mesh& into, const Mesh& piece, Vec3 position, Quat rotation, Vec3 scale) {
    require(std::isfinite(scale.x) && std::isfinite(scale.y) && std::isfinite(scale.z) && scale.x != 0 &&
                scale.y != 0 && scale.z != 0,
            "appendMesh", "scale must be finite and not 0, not " + show(scale));
    std::string why;
    require(piece.valid(&why), "appendMesh", "the piece is not a valid mesh: " + why);
    const uint32_t base = uint32_t(into.positions.size());
    into.positions.reserve(into.positions.size() + piece.positions.size());
    into.normals.reserve(into.normals.size() + piece.normals.size());
    // Normals scale by the inverse so they stay at right angles to a stretched surface: with scale
    // (2, 1, 1), the normal (0.707, 0.707, 0) becomes (0.447, 0.894, 0) after normalizing.
    const Vec3 inverse{1 / scale.x, 1 / scale.y, 1 / scale.z};
    for (size_t i = 0; i < piece.positions.size(); ++i) {
        into.positions.push_back(position + rotation * piece.positions[i].scaled(scale));
        into.normals.push_back((rotation * piece.normals[i].scaled(inverse)).normalized());
    }
    // A mirror turns the winding inside out; swapping two corners turns it back.
    // Baked occlusion stays with its vertices; a piece without any is open.
    if (!piece.occlusion.empty() || !into.occlusion.empty()) {
        // Once either mesh has occlusion, each vertex needs a value, so earlier vertices without
        // one are filled in as open before the piece's values follow.
        into.occlusion.resize(base, 1.0f);
        if (piece.occlusion.empty())
            into.occlusion.resize(into.positions.size(), 1.0f);
        else
            into.occlusion.insert(into.occlusion.end(), piece.occlusion.begin(), piece.occlusion.end());
    }
    // An odd number of negative factors mirrors the piece; two of them amount to a rotation and
    // keep the winding.
    const bool mirrored = scale.x * scale.y * scale.z < 0;
    for (size_t t = 0; t + 2 < piece.indices.size(); t += 3) {
        uint32_t a = base + piece.indices[t], b = base + piece.indices[t + 1], c = base + piece.indices[t + 2];
        if (mirrored) std::swap(b, c);
        into.indices.insert(into.indices.end(), {a, b, c});
    }
    // Marks the mesh as edited so that the renderer uploads it again.
    ++into.version;
}

}  // namespace tp
