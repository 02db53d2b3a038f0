#pragma once
// Shapes for props built from pieces (furniture above all), in real sizes
// (metres) and centred on their origin, with smooth normals wherever the
// surface is meant to read as rounded. `appendMesh` places pieces into one
// mesh, so a prop of twenty pieces costs one draw call per material rather
// than twenty. A size that is not positive and finite throws
// std::invalid_argument naming the shape and the value.

#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace tp {

// A box of `size` whose twelve edges are rounded with radius `bevel` (at most
// half the thinnest side; 0 gives sharp edges) in `segments` steps each.
Mesh bevelBox(Vec3 size, float bevel, int segments = 2);

// A soft slab: a bevelled box whose top and bottom bulge outwards by `puff`
// at the centre, fading to nothing at the rim.
Mesh cushion(Vec3 size, float bevel, float puff, int segments = 3);

// A solid of revolution about y. `profile` runs from the bottom up as
// (radius, y) points; a bend sharper than 35 degrees keeps a crease, gentler
// ones are smoothed. An end with a radius is closed by a flat cap.
struct LathePoint {
    float radius, y;
};
Mesh lathe(const std::vector<LathePoint>& profile, int segments = 16);

// A cylinder along y, centred, narrowing from `bottomRadius` to `topRadius`.
Mesh taperedCylinder(float bottomRadius, float topRadius, float height, int segments = 16);

// A tube bent round the y axis in the x-z plane: the centre line has radius
// `ringRadius`, the tube `tubeRadius`. Below 360 degrees the arc starts on +x,
// turns towards +z and its ends are capped.
Mesh torus(float ringRadius, float tubeRadius, float arcDegrees = 360, int ringSegments = 24, int tubeSegments = 10);

// A plank bent along a centre line in the y-z plane, `width` along x and
// `thickness` across the line, its long edges fully rounded (a moulded shell
// that curves from seat into back, a sagging sling). Walking the line, the
// face on the left of the direction of travel is the top: a line that runs
// down a backrest and then forwards along a seat has its top facing the sitter.
struct BendPoint {
    float y, z;
};
Mesh bentSlab(const std::vector<BendPoint>& path, float width, float thickness, int edgeSegments = 4);

// Adds `piece` to `into`, scaled by `scale`, then rotated, then moved to
// `position`. Normals follow the transform, a mirroring scale keeps the
// triangles wound outwards, and baked occlusion is kept (open where a mesh
// has none).
void appendMesh(Mesh& into, const Mesh& piece, Vec3 position, Quat rotation = Quat::identity(),
                Vec3 scale = Vec3::one());

}  // namespace tp
