#pragma once
// Where the sun's shadow map looks: a light-space box around the part of the
// scene whose shadows can be seen, kept as small as possible so its texels
// stay fine near the camera.

#include "engine/core/math.h"

namespace tp {

struct BoundingSphere {
    Vec3 centre;
    float radius = 0;
};

// The smallest sphere around the camera's view between nearZ and farZ
// (distances along `forward`), for a vertical half-angle tangent and an
// aspect (width / height).
BoundingSphere viewSliceSphere(Vec3 eye, Vec3 forward, float tanHalfFovY, float aspect, float nearZ, float farZ);

// Orthographic light view-projection looking along `dir` over `cover`, its
// centre snapped to whole texels of a mapSize map so shadows do not shimmer
// as the camera moves. Casters up to `depthBehind` beyond the sphere towards
// the light still cast into it.
Mat4 lightViewProjection(Vec3 dir, BoundingSphere cover, float depthBehind, int mapSize);

}  // namespace tp
