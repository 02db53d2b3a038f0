// MeshRenderer, Light, Camera and the render settings.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"

namespace tp {

// Primitive::Custom sets no mesh here, because setPrimitive ignores it. The colour goes into the
// first material of the set.
MeshRenderer::MeshRenderer(Primitive p, Color c) {
    setPrimitive(p);
    materials_[0].color = c;
}

// A null mesh is ignored by setMesh, so the renderer then keeps its default shape and only takes
// the colour.
MeshRenderer::MeshRenderer(std::shared_ptr<const Mesh> mesh, Color c) {
    setMesh(std::move(mesh));
    materials_[0].color = c;
}

MeshRenderer::MeshRenderer(Primitive p, const Material& m) {
    setPrimitive(p);
    materials_[0] = m;
}

MeshRenderer::MeshRenderer(std::shared_ptr<const Mesh> mesh, const Material& m) {
    setMesh(std::move(mesh));
    materials_[0] = m;
}

const char* patternName(MaterialPattern p) {
    switch (p) {
        case MaterialPattern::None: return "none";
        case MaterialPattern::WoodGrain: return "wood";
        case MaterialPattern::Fabric: return "fabric";
        case MaterialPattern::Checker: return "checker";
        case MaterialPattern::Stripes: return "stripes";
    }
    // Reached only by a value outside the enum.
    return "none";
}

void MeshRenderer::setPrimitive(Primitive p) {
    if (p == Primitive::Custom) return;  // a custom mesh comes through setMesh
    primitive_ = p;
    mesh_ = Mesh::primitive(p);
}

// Null leaves the current mesh and primitive untouched.
void MeshRenderer::setMesh(std::shared_ptr<const Mesh> m) {
    if (!m) return;
    mesh_ = std::move(m);
    primitive_ = Primitive::Custom;
    // A built-in mesh passed in by pointer is recognised as its primitive again, which matters to
    // code that tests primitive(), such as the occlusion bake looking for planes. A copy with
    // equal geometry stays Custom.
    for (Primitive p : {Primitive::Box, Primitive::Sphere, Primitive::Capsule, Primitive::Cylinder, Primitive::Plane})
        if (mesh_ == Mesh::primitive(p)) primitive_ = p;
}

// The set never becomes empty, since the current index must always name a material. An index past
// the new end moves to the last one: index 4 with two materials becomes 1.
void MeshRenderer::setMaterials(std::vector<Material> set) {
    if (set.empty()) set.push_back(Material{});
    materials_ = std::move(set);
    materialIndex_ = std::min(materialIndex_, int(materials_.size()) - 1);
}

// An index out of range changes nothing and returns false; the reflected property drops that
// result.
bool MeshRenderer::setMaterialIndex(int i) {
    if (i < 0 || i >= int(materials_.size())) return false;
    materialIndex_ = i;
    return true;
}

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
    t.field("castShadows", &MeshRenderer::castShadows)
        .field("receiveShadows", &MeshRenderer::receiveShadows)
        .property<int>("materialIndex", [](const MeshRenderer& r) { return r.materialIndex(); },
                       [](MeshRenderer& r, int i) { r.setMaterialIndex(i); })
        .property<std::string>("primitive", [](const MeshRenderer& r) { return std::string(primitiveName(r.primitive())); },
                               nullptr)
        .property<Vec3>("color",
                        [](const MeshRenderer& r) {
                            // Reflection shows the colour without alpha, so the setter carries
                            // over the alpha of the current material.
                            const Color& c = r.material().color;
                            return Vec3{c.r, c.g, c.b};
                        },
                        [](MeshRenderer& r, Vec3 v) { r.setColor({v.x, v.y, v.z, r.material().color.a}); })
        .property<float>("roughness", [](const MeshRenderer& r) { return r.material().roughness; },
                         [](MeshRenderer& r, float v) {
                             // Edits a copy of the current material, so its other values survive;
                             // a roughness of 1.7 is stored as 1.
                             Material m = r.material();
                             m.roughness = std::clamp(v, 0.0f, 1.0f);
                             r.setMaterial(m);
                         })
        .property<std::string>("pattern",
                               [](const MeshRenderer& r) { return std::string(patternName(r.material().pattern)); },
                               nullptr);
}

namespace {
// The enabled renderers, lights and cameras of one world, so a frame needs no tree walk.
struct RenderRegistry {
    // These pointers are not owned. Each list keeps the order of enabling, which the choice of sun
    // and main camera depends on.
    std::vector<MeshRenderer*> renderers;
    std::vector<Light*> lights;
    std::vector<Camera*> cameras;
};
// Destructors come through here too, so a component's world must still be reachable when it is
// destroyed.
RenderRegistry& registryOf(const Component& c) { return c.world().context<RenderRegistry>(); }
}  // namespace

// The registries never keep a destroyed component, whatever path removed it.
MeshRenderer::~MeshRenderer() { std::erase(registryOf(*this).renderers, this); }
// Does nothing if onDisable has already removed the light.
Light::~Light() { std::erase(registryOf(*this).lights, this); }
// Adds without looking for an existing entry, so a second call without onDisable between would
// list the renderer twice.
void MeshRenderer::onEnable() { registryOf(*this).renderers.push_back(this); }
void MeshRenderer::onDisable() { std::erase(registryOf(*this).renderers, this); }
// This is the live list: enabling or disabling a renderer while looping over it invalidates the
// loop.
const std::vector<MeshRenderer*>& MeshRenderer::enabledRenderers(World& w) { return w.context<RenderRegistry>().renderers; }

void Light::onEnable() { registryOf(*this).lights.push_back(this); }
void Light::onDisable() { std::erase(registryOf(*this).lights, this); }
Light* Light::sun() { return World::current() ? sun(*World::current()) : nullptr; }
// The light enabled longest ago wins. Disabling and re-enabling it puts it at the back, so another
// light may become the sun.
Light* Light::sun(World& w) {
    auto& lights = w.context<RenderRegistry>().lights;
    return lights.empty() ? nullptr : lights.front();
}

Vec3 Light::direction() const { return transform().forward(); }

void Light::reflect(TypeBuilder<Light>& t) {
    t.field("intensity", &Light::intensity).field("shadows", &Light::shadows).field("shadowStrength", &Light::shadowStrength);
}

// --- Camera ---

Camera::~Camera() { std::erase(registryOf(*this).cameras, this); }
void Camera::onEnable() { registryOf(*this).cameras.push_back(this); }
void Camera::onDisable() { std::erase(registryOf(*this).cameras, this); }

Camera* Camera::main() { return World::current() ? main(*World::current()) : nullptr; }
// A tagged camera ends the search at once; the first camera seen is only the fallback, and with
// none enabled the result is null.
Camera* Camera::main(World& w) {
    Camera* first = nullptr;
    for (Camera* c : w.context<RenderRegistry>().cameras) {
        if (c->gameObject().tag() == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

Mat4 Camera::viewMatrix() const {
    // Inverse of the camera's drawn rigid pose (scale ignored): a camera on a
    // body moves with the body as it is drawn.
    Pose p = world().poses().drawnPose(transform());
    // Undoing "rotate, then move by p" means rotating by the inverse and moving by the inversely
    // rotated -p. An unrotated camera at z = -10 gets t.z = 10, so the world's origin lies 10 in
    // front of it.
    Quat inv = p.rotation.inverse();
    Vec3 t = inv * (-p.position);
    return Mat4::trs(t, inv, Vec3::one());
}

Mat4 Camera::projectionMatrix() const {
    // Camera space looks along +z; clip w = z, so depth grows forwards.
    float f = 1.0f / std::tan(fieldOfView * kDegToRad * 0.5f);
    // The planes must differ, or the depth terms divide by zero. After the division by w, z = n
    // maps to -1 and z = fa to 1.
    float n = nearClipPlane, fa = farClipPlane;
    Mat4 p;
    for (float& v : p.m) v = 0;
    p.at(0, 0) = f / std::max(aspect, 1e-6f);
    p.at(1, 1) = f;
    p.at(2, 2) = (fa + n) / (fa - n);
    p.at(2, 3) = -2 * fa * n / (fa - n);
    p.at(3, 2) = 1;
    return p;
}

// Horizontal scale comes from the aspect field, not from width and height, so the result fits only
// a screen of that shape.
Vec3 Camera::worldToScreenPoint(Vec3 world, int width, int height) const {
    Vec3 c = viewMatrix().transformPoint(world);
    Mat4 p = projectionMatrix();
    float w = c.z;
    // Avoids dividing by zero for a point level with the camera. Behind the camera w is negative
    // and mirrors x and y, so callers must check the sign of z before using them.
    if (std::fabs(w) < 1e-6f) w = 1e-6f;
    float x = p.at(0, 0) * c.x / w, y = p.at(1, 1) * c.y / w;
    // Screen y grows downwards, hence the minus: y = 0.5 on a screen 720 high gives (0.5 - 0.25) *
    // 720 = 180.
    return {(x * 0.5f + 0.5f) * float(width), (0.5f - y * 0.5f) * float(height), c.z};
}

// The aspect is left out because it follows the window and is not a setting of its own.
void Camera::reflect(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane);
}

RenderSettings& RenderSettings::current() { return currentContext<RenderSettings>(); }
RenderSettings& RenderSettings::of(World& w) { return w.context<RenderSettings>(); }

}  // namespace tp
