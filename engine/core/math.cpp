/*
 * Builds, combines and takes apart rotations, and turns them into matrices. Angles and directions
 * become unit quaternions through axisAngleRad, lookRotation and fromTo; rotate applies one to a
 * vector, and Mat4::trs uses rotate to fill its columns. In products of quaternions and of
 * matrices the right-hand factor acts first. Nothing here keeps state, and near-zero lengths are
 * caught before most divisions by falling back to the identity.
 */
#include "engine/core/math.h"

#include <algorithm>

namespace tp {

// A quaternion holds half the angle: 90 degrees about up gives (0, 0.707, 0, 0.707).
Quat Quat::axisAngleRad(Vec3 axis, float a) {
    Vec3 n = axis.normalized();
    float s = std::sin(a * 0.5f);
    return {n.x * s, n.y * s, n.z * s, std::cos(a * 0.5f)};
}

Quat Quat::axisAngle(Vec3 axis, float deg) { return axisAngleRad(axis, deg * kDegToRad); }

Quat Quat::euler(Vec3 d) {
    Quat qz = axisAngle(Vec3::forward(), d.z);
    Quat qx = axisAngle(Vec3::right(), d.x);
    Quat qy = axisAngle(Vec3::up(), d.y);
    return qy * qx * qz;
}

// Expands q * v * conjugate(q) into two cross products. This holds for unit quaternions only;
// another length would distort the result. For 90 degrees about up and v = (0, 0, 1), t is (1.414,
// 0, 0), t * w adds (1, 0, 0) and the last term (0, 0, -1), giving (1, 0, 0).
Vec3 Quat::rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = u.cross(v) * 2.0f;
    return v + t * w + u.cross(t);
}

// Dividing the conjugate by the squared length, not the length, makes this a true inverse for
// non-unit quaternions too.
Quat Quat::inverse() const {
    float n = dot(*this);
    if (n < 1e-12f) return identity();
    Quat c = conjugate();
    return {c.x / n, c.y / n, c.z / n, c.w / n};
}

Quat Quat::normalized() const {
    float n = std::sqrt(dot(*this));
    if (n < 1e-12f) return identity();
    return {x / n, y / n, z / n, w / n};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.sqrLength() < 1e-12f) return identity();
    Vec3 r = up.cross(f);
    if (r.sqrLength() < 1e-12f) {
        // forward parallel to up: pick any perpendicular right axis
        Vec3 alt = std::fabs(f.x) < 0.9f ? Vec3::right() : Vec3::forward();
        // Taking away the part of alt that lies along f leaves a vector perpendicular to f; alt
        // was chosen so that this is never near zero.
        r = alt - f * f.dot(alt);
    }
    r = r.normalized();
    Vec3 u = f.cross(r);
    // Rotation matrix with columns r, u, f -> quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    // Each branch first computes the component that is sure to be large, with s four times that
    // component, so no division is by a value near zero. Looking along (0, 0, -1) gives a diagonal
    // of -1, 1, -1: the trace is -1, the m11 branch runs with s = 4, and the result is (0, 1, 0,
    // 0).
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat Quat::fromTo(Vec3 from, Vec3 to) {
    Vec3 a = from.normalized(), b = to.normalized();
    float d = a.dot(b);
    if (d > 0.999999f) return identity();
    // For opposite directions the cross product vanishes and gives no axis, so a half turn about
    // some perpendicular axis is used; up replaces right when a lies along x.
    if (d < -0.999999f) {
        Vec3 axis = Vec3::right().cross(a);
        if (axis.sqrLength() < 1e-6f) axis = Vec3::up().cross(a);
        return axisAngleRad(axis, kPi);
    }
    Vec3 c = a.cross(b);
    // The cross product has length sin(angle) and 1 + d is 1 + cos(angle); normalising that pair
    // yields the sine and cosine of half the angle without trigonometry. At 90 degrees, 1 and 1
    // become 0.707 and 0.707.
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat Quat::slerp(Quat a, Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float d = a.dot(b);
    // q and -q are the same rotation; flipping one when the dot product is negative takes the
    // shorter arc.
    if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
    // Nearly equal rotations make sin(th) close to zero, so the weights below would be unstable; a
    // straight blend is accurate enough here.
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float th = std::acos(d), s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

static float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative remainder plus 360 can round to exactly 360, which must become 0 to stay
    // inside the range.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 Quat::eulerAngles() const {
    // q = qy * qx * qz; rotation matrix R = Ry * Rx * Rz.
    Quat q = normalized();
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    float m12 = 2 * (yz - wx);  // row 1, col 2
    // Row 1, column 2 of the matrix is -sin(x). Rounding can push it slightly past 1, where asin
    // would return NaN.
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ax = std::asin(sx);
    float ay, az;
    if (std::fabs(sx) < 0.99999f) {
        float m02 = 2 * (xz + wy), m22 = 1 - 2 * (xx + yy);
        float m10 = 2 * (xy + wz), m11 = 1 - 2 * (xx + zz);
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {
        float m01 = 2 * (xy - wz), m00 = 1 - 2 * (yy + zz);
        // With x at 90 or -90 degrees, y and z turn about the same line and cannot be told apart,
        // so y is set to 0 and z carries the whole turn: euler(90, 30, 50) reads back as about
        // (90, 0, 20).
        ay = 0;
        az = std::atan2(-m01, m00);
    }
    return {wrap360(ax * kRadToDeg), wrap360(ay * kRadToDeg), wrap360(az * kRadToDeg)};
}

float Quat::angle(Quat a, Quat b) {
    // The absolute value treats q and -q as equal, and the cap at 1 keeps rounding from making
    // acos return NaN.
    float d = std::fabs(a.normalized().dot(b.normalized()));
    d = std::min(d, 1.0f);
    return 2.0f * std::acos(d) * kRadToDeg;
}

// The first three columns are the rotated axes, each stretched by its scale, and the fourth is the
// translation, so a point is scaled, then rotated, then moved.
Mat4 Mat4::trs(Vec3 t, Quat r, Vec3 s) {
    Mat4 o;
    Vec3 cx = r.rotate({s.x, 0, 0}), cy = r.rotate({0, s.y, 0}), cz = r.rotate({0, 0, s.z});
    o.m[0] = cx.x; o.m[1] = cx.y; o.m[2] = cx.z; o.m[3] = 0;
    o.m[4] = cy.x; o.m[5] = cy.y; o.m[6] = cy.z; o.m[7] = 0;
    o.m[8] = cz.x; o.m[9] = cz.y; o.m[10] = cz.z; o.m[11] = 0;
    o.m[12] = t.x; o.m[13] = t.y; o.m[14] = t.z; o.m[15] = 1;
    return o;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

// Takes the point's fourth coordinate as 1 and ignores the bottom row, so there is no perspective
// divide.
Vec3 Mat4::transformPoint(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

}  // namespace tp
