#pragma once
// Triangle meshes on the CPU side. The renderer uploads a mesh once and again
// whenever its version changes. Primitives follow the usual unit sizes so that
// a transform's scale gives the real size:
//   Box       1 x 1 x 1, centred
//   Sphere    diameter 1, centred
//   Capsule   height 2 along y, radius 0.5, centred
//   Cylinder  height 2 along y, radius 0.5, centred
//   Plane     10 x 10 in x-z, facing +y

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace tp {

enum class Primitive { Box, Sphere, Capsule, Cylinder, Plane, Custom };

const char* primitiveName(Primitive p);

struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;       // one per position
    // Ambient light reaching each position, 0..1 (baked for static geometry,
    // see ambient_occlusion.h); empty: fully open.
    std::vector<float> occlusion;
    // Triangles wound so that (b-a) x (c-a) points out of the surface, which in
    // this left-handed frame is clockwise as seen from outside.
    std::vector<uint32_t> indices;
    uint64_t version = 1;            // bump after editing

    size_t triangleCount() const { return indices.size() / 3; }
    // Axis-aligned bounds of the positions (zero when empty).
    void bounds(Vec3& min, Vec3& max) const;
    // False with a reason when indices point outside the positions or the
    // normals do not match.
    bool valid(std::string* why = nullptr) const;
    // Flat-shaded normals recomputed from the triangles.
    void recalculateNormals();

    // Shared, immutable meshes of the built-in primitives.
    static std::shared_ptr<const Mesh> primitive(Primitive p);
    static std::shared_ptr<Mesh> makeBox();
    static std::shared_ptr<Mesh> makeSphere(int segments = 24, int rings = 16);
    static std::shared_ptr<Mesh> makeCapsule(int segments = 24, int rings = 8);
    static std::shared_ptr<Mesh> makeCylinder(int segments = 24);
    static std::shared_ptr<Mesh> makePlane();
};

}  // namespace tp
