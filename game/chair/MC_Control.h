#pragma once
// The single-player chair controller: turns the chair actions into joint
// targets. Each leg keeps a stack of held moves (base-4 digits, newest lowest)
// so overlapping presses resolve in the order the player made them. The chair
// types' abilities extend the same controller (MC_Control_Abilities.cpp).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/physics/configurable_joint.h"

namespace tp {
class InputAction;
class RigidBody;
class BoxCollider;
class CapsuleCollider;
}  // namespace tp

namespace tetrapod {

class ChairControl;
class KeyRebinding;

class MC_Control : public tp::Component {
public:
    MC_Control();
    ~MC_Control() override;

    // Move codes of the stacks.
    static constexpr int kRest = 0, kForward = 1, kBackward = 2, kAbility = 3;
    // Deepest stack kept: 15 base-4 digits stay below 2^30, so pushing never
    // overflows; a deeper stack (only reachable through two input sources at
    // once) forgets its oldest digit.
    static constexpr int kMaxStackDepth = 15;

    std::unique_ptr<ChairControl> controls;
    int32_t ChairID = 0;                                      // scene
    float balence = 0;                                        // scene
    float turnspeed = 0;                                      // scene
    std::array<tp::Ref<tp::ConfigurableJoint>, 8> legs;       // scene
    std::vector<tp::Ref<tp::ConfigurableJoint>> specials;     // scene
    std::array<tp::Vec3, 8> restrotates{};                    // scene, Euler degrees
    std::array<tp::Vec3, 8> forwardrotations{};               // scene
    std::array<tp::Vec3, 8> backwardrotations{};              // scene
    bool leftturn = false;
    bool rightturn = false;
    std::array<int32_t, 4> legsStage{};
    bool flag = false;
    bool ControlisOn = false;
    std::array<tp::Ref<tp::BoxCollider>, 2> boxColliders;     // scene
    tp::Ref<tp::CapsuleCollider> stick;                       // scene
    std::array<tp::Quat, 8> restQua{};
    std::array<tp::Quat, 8> forwardQua{};
    std::array<tp::Quat, 8> backwardQua{};
    std::array<tp::Quat, 4> Abilites{};
    tp::JointDrive XDrive, YZDrive;
    tp::JointDrive XDriveD, YZDriveD;
    tp::Ref<tp::RigidBody> turncentre;                        // scene
    // Holds rebindOperation; shared with the networked controller.
    std::unique_ptr<KeyRebinding> rebinding;

    // Lifecycle.
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void fixedUpdate() override;

    // Reads the built drives and the pose tables. Runs before the first frame,
    // or at the first command if one comes earlier (a key pressed in the frame
    // the chair spawns), so an early press never becomes the default drives.
    void initializeFx();

    // Leg commands.
    void LBF();
    void LFF();
    void RFF();
    void RBF();
    void LBB();
    void LFB();
    void RFB();
    void RBB();
    void LBN0();
    void LFN0();
    void RFN0();
    void RBN0();
    void LBN1() { movesave(kForward, false, 0); }
    void LFN1() { movesave(kForward, false, 1); }
    void RFN1() { movesave(kForward, false, 2); }
    void RBN1() { movesave(kForward, false, 3); }
    void LBN2() { movesave(kBackward, false, 0); }
    void LFN2() { movesave(kBackward, false, 1); }
    void RFN2() { movesave(kBackward, false, 2); }
    void RBN2() { movesave(kBackward, false, 3); }
    void LBN3() { movesave(kAbility, false, 0); }
    void LFN3() { movesave(kAbility, false, 1); }
    void RFN3() { movesave(kAbility, false, 2); }
    void RBN3() { movesave(kAbility, false, 3); }

    // Move stack.
    void movesave(int move, bool add, int id);
    void setprevioudmove(int id);
    // The stack arithmetic alone: the stack after pushing or removing `move`.
    static int32_t stackAfter(int32_t a, int move, bool add);

    // Abilities (MC_Control_Abilities.cpp).
    void setAbilities();
    void Ability1();
    void Ability2();
    void AbNorm1();
    void AbNorm2();
    void abilityPose(int leg);
    void perFrame(float dt);

    // Other operations.
    void SetSavePoint();
    void LockCam();
    void ControlTrigger(bool a);
    // The on-screen buttons: key numbers 0..9 (ChairControl::keyActionNames),
    // pressed and let go; other numbers do nothing.
    void MobileButtonPerformed(int num);
    void MobileButtonRelease(int num);
    // Rebinding of the ten chair keys, through the shared implementation.
    void keyrebind(int key);
    void RemapButtonClicked(tp::InputAction& actionToRebind, int key);
    void Saverebind(tp::InputAction& actionToRebind, int key, const std::string& origin);

    static void reflect(tp::TypeBuilder<MC_Control>& t);

private:
    bool initialised_ = false;
    void ensureInitialised() {
        if (!initialised_) initializeFx();
    }
    void wire();
    void poseLeg(int leg, const std::array<tp::Quat, 8>& table);
    void setLegRotations(int leg, tp::Quat first, tp::Quat second);
    void setLegDrives(int leg, const tp::JointDrive& x, const tp::JointDrive& yz);
    void copyDrivesOf(int leg, int joint);
    void spinWheel(int leg);
    void startTimer();
    void type3Frame(float dt);
    void type6Frame(float dt);
    void type7Frame(float dt);
    void setStickFromLift();
    tp::ConfigurableJoint* joint(int i) const { return legs[size_t(i)].get(); }
    tp::ConfigurableJoint* special(size_t i) const { return i < specials.size() ? specials[i].get() : nullptr; }
};

}  // namespace tetrapod
