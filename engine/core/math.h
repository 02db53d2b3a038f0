#pragma once
// Small vector and quaternion maths for scene transforms.
// Axes: x right, y up, z forward. Euler angles are in degrees and are applied
// about z first, then x, then y (the rotation is qy * qx * qz).

#include <cmath>
#include <cstdint>

namespace tp {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;

    constexpr float dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vec3 cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    constexpr Vec3 scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    float length() const { return std::sqrt(dot(*this)); }
    constexpr float sqrLength() const { return dot(*this); }
    Vec3 normalized() const {
        float l = length();
        return l > 1e-9f ? *this / l : Vec3{};
    }
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    // Rotation of angleDeg degrees about axis (need not be normalised).
    static Quat axisAngle(Vec3 axis, float angleDeg);
    static Quat axisAngleRad(Vec3 axis, float angleRad);
    // Euler angles in degrees, applied about z, then x, then y.
    static Quat euler(Vec3 deg);
    static Quat euler(float xDeg, float yDeg, float zDeg) { return euler(Vec3{xDeg, yDeg, zDeg}); }
    // Rotation whose forward (+z) points along `forward` and whose up is as near `up` as possible.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
    // Shortest rotation taking direction `from` onto direction `to`.
    static Quat fromTo(Vec3 from, Vec3 to);
    static Quat slerp(Quat a, Quat b, float t);

    constexpr Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w,
                w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 rotate(Vec3 v) const;
    Vec3 operator*(Vec3 v) const { return rotate(v); }
    constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
    Quat inverse() const;
    Quat normalized() const;
    constexpr float dot(Quat o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    constexpr bool operator==(const Quat&) const = default;

    // Euler angles in degrees (z, then x, then y order), each in [0, 360).
    Vec3 eulerAngles() const;
    // Angle in degrees between two rotations.
    static float angle(Quat a, Quat b);
};

// Column-major 4x4 matrix, for transforms and cameras.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 identity() { return {}; }
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    Mat4 operator*(const Mat4& o) const;
    Vec3 transformPoint(Vec3 p) const;
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
};

}  // namespace tp
