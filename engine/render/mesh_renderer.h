#pragma once
// Draws a primitive or a mesh at its object's transform. A renderer carries a
// set of materials and shows one of them, so a component can switch its look
// (a save point lights up when activated) with setMaterialIndex.

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace tp {

class World;

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(Primitive p, Color c = {});
    MeshRenderer(std::shared_ptr<const Mesh> mesh, Color c = {});
    // With one material (colour, roughness, pattern).
    MeshRenderer(Primitive p, const Material& m);
    MeshRenderer(std::shared_ptr<const Mesh> mesh, const Material& m);
    ~MeshRenderer() override;

    Primitive primitive() const { return primitive_; }
    void setPrimitive(Primitive p);
    // The drawn mesh: the primitive's or the custom one.
    const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
    void setMesh(std::shared_ptr<const Mesh> m);
    // The same shape as a mesh of its own with baked occlusion (see
    // ambient_occlusion.h): the primitive keeps its name.
    void setBakedMesh(std::shared_ptr<const Mesh> m) {
        if (m) mesh_ = std::move(m);
    }

    // The material set; never empty.
    const std::vector<Material>& materials() const { return materials_; }
    void setMaterials(std::vector<Material> set);
    // Index into the set; out-of-range indices are refused (false).
    int materialIndex() const { return materialIndex_; }
    bool setMaterialIndex(int i);
    const Material& material() const { return materials_[size_t(materialIndex_)]; }
    // Replaces the shown material.
    void setMaterial(const Material& m) { materials_[size_t(materialIndex_)] = m; }
    void setColor(Color c) { materials_[size_t(materialIndex_)].color = c; }

    bool castShadows = true;
    bool receiveShadows = true;
    // Darkens the ambient light of surfaces it comes near (a moving body);
    // static geometry whose occlusion is baked into its neighbours has it off.
    bool contactShadows = true;

    void onEnable() override;
    void onDisable() override;
    static void reflect(TypeBuilder<MeshRenderer>& t);
    // The enabled renderers of every world, in enabling order.
    static const std::vector<MeshRenderer*>& enabledRenderers(World& world);

private:
    Primitive primitive_ = Primitive::Box;
    std::shared_ptr<const Mesh> mesh_ = Mesh::primitive(Primitive::Box);
    std::vector<Material> materials_{Material{}};
    int materialIndex_ = 0;
};

}  // namespace tp
