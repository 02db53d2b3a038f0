/*
 * Fits a sphere around a slice of the view, then builds an orthographic light matrix over such a
 * sphere.
 */
#include "engine/render/shadow_frustum.h"

#include <algorithm>
#include <cmath>

namespace tp {

BoundingSphere viewSliceSphere(Vec3 eye, Vec3 forward, float tanHalfFovY, float aspect, float nearZ, float farZ) {
    nearZ = std::max(nearZ, 0.0f);
    farZ = std::max(farZ, nearZ + 1e-3f);
    // Off-axis reach of the slice's corners per unit of depth.
    const float spread = std::sqrt(tanHalfFovY * tanHalfFovY * (1 + aspect * aspect));
    const float an = nearZ * spread, af = farZ * spread;
    // The centre on the axis where the near and far corners are equally far.
    float z = (farZ * farZ + af * af - nearZ * nearZ - an * an) / (2 * (farZ - nearZ));
    // Wide slices balance beyond the far end: near 0, far 10 and spread 2 give 25, clamped to 10
    // with radius 20.
    z = std::clamp(z, nearZ, farZ);
    const float radius = std::sqrt(std::max((farZ - z) * (farZ - z) + af * af, (z - nearZ) * (z - nearZ) + an * an));
    return {eye + forward.normalized() * z, radius};
}

Mat4 lightViewProjection(Vec3 dir, BoundingSphere cover, float depthBehind, int mapSize) {
    const float radius = std::max(cover.radius, 1e-3f);
    // Near vertical, the usual up would be almost parallel to dir and leave the roll undefined.
    Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3::forward() : Vec3::up();
    Quat inv = Quat::lookRotation(dir, up).inverse();
    Vec3 lc = inv * cover.centre;
    // Snapping holds the grid still only while the radius, and so the texel size, stays the same.
    const float texel = 2 * radius / float(std::max(mapSize, 1));
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    const float nearZ = lc.z - radius - depthBehind, farZ = lc.z + radius + depthBehind;
    Mat4 view = Mat4::trs(Vec3{0, 0, 0}, inv, Vec3::one());
    Mat4 proj;
    for (float& v : proj.m) v = 0;
    proj.at(0, 0) = 1 / radius;
    proj.at(0, 3) = -lc.x / radius;
    proj.at(1, 1) = 1 / radius;
    proj.at(1, 3) = -lc.y / radius;
    // Light-space z grows along dir, so nearZ maps to -1 and farZ to 1.
    proj.at(2, 2) = 2 / (farZ - nearZ);
    proj.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    proj.at(3, 3) = 1;
    return proj * view;
}

}  // namespace tp
