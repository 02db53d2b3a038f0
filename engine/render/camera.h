#pragma once
// A perspective camera at its object's transform, looking along +z with +y up
// (left-handed: x right, y up, z forward). The main camera is the first enabled
// one on an object tagged "MainCamera", else the first enabled one.

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/render/color.h"

namespace tp {

class World;

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Viewport aspect (width / height) used by the matrices below; the renderer
    // keeps it equal to the window's.
    float aspect = 16.0f / 9.0f;

    static Camera* main();  // the current world's
    static Camera* main(World& world);

    // View: world -> camera space (camera looks along +z). Projection: camera ->
    // clip space, depth -1..1 as OpenGL expects.
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;
    Mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }
    // Pixels from the top-left of a width x height screen; z is the distance
    // in front of the camera (negative: behind it).
    Vec3 worldToScreenPoint(Vec3 world, int width, int height) const;

    ~Camera() override;
    void onEnable() override;
    void onDisable() override;
    static void reflect(TypeBuilder<Camera>& t);
};

}  // namespace tp
