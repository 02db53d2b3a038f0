#pragma once
// A save point of a course level, or its start or goal pad. Its collider sits
// on the physics layer "SavePoint", where the chair body's feet look for it.
// Activated, it shows its lit materials. The goal pad (solid, or a trigger
// volume over a drawn pad) reports a leg's touch to that leg's chair body. On level 2 the same object is one of the four stone
// targets: while a stone lies in its trigger it reports to the level
// controller and stays lit.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

namespace tetrapod {

class SavePoints : public tp::Component {
public:
    std::vector<tp::Material> materialsON;   // scene: the lit look
    std::vector<tp::Material> materialsOFF;  // scene: the unlit look
    tp::Ref<tp::MeshRenderer> mesh;          // scene: the visible mesh (else the object's own)
    bool isstartorend = false;               // scene: a start or end pad, never activated
    bool isgoal = false;                     // scene: the level's goal pad
    tp::Vec3 facing = tp::Vec3::forward();   // scene: how a chair put back here faces
    int checkid = 0;                         // scene: stone target index on level 2 (0-3; else none)

    bool iscurrentsavepoint = false;  // the activated save point
    bool isOn = false;                // a stone lies in it (level 2)

    // Light it / unlight it (every level set-up unlights them all); neither
    // touches a start or end pad. Virtual so the level's tests can count them.
    virtual void setsavepoint();
    virtual void resetsavepoint();

    void update() override;
    void onContactBegin(const tp::Contact& contact) override;
    void onTriggerBegin(tp::Collider& other) override;
    void onTriggerStay(tp::Collider& other) override;

    static void reflect(tp::TypeBuilder<SavePoints>& t);

private:
    void show(const std::vector<tp::Material>& set);
    void stoneInside(tp::Collider& other);
    void legTouch(tp::GameObject& other);

    uint64_t lastGoalStep_ = ~uint64_t{0};
};

}  // namespace tetrapod
