/*
 * Turns chair key presses and on-screen buttons into joint targets for four legs. On awake the
 * action map is built, stored bindings are loaded and each key's press and release are wired to a
 * pair of commands. A leg press poses the leg and pushes its move code through movesave; the
 * release removes that code, and setprevioudmove poses the leg for whichever move is now newest in
 * legsStage. Commands read drives and pose tables that initializeFx fills once, so
 * ensureInitialised has to run before they are used. Rebinding, save points and the timer are
 * passed on to KeyRebinding, ChairData and LevelControl.
 */
#include "game/chair/MC_Control.h"

#include <stdexcept>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "game/chair/ChairControl.h"
#include "game/chair/KeyRebinding.h"
#include "game/course/ChairData.h"
#include "game/course/LevelControl.h"

namespace tetrapod {

// Constructor and destructor are defined here because the header only forward-declares
// ChairControl and KeyRebinding, and unique_ptr needs the complete types to delete them. Members
// are destroyed in reverse order of declaration, so rebinding goes before the ChairControl it
// refers to.
MC_Control::MC_Control() = default;
MC_Control::~MC_Control() = default;

void MC_Control::awake() {
    // KeyRebinding keeps a reference to this object, so it must exist first and must not be
    // replaced while rebinding lives.
    controls = std::make_unique<ChairControl>();
    rebinding = std::make_unique<KeyRebinding>(*controls);
    rebinding->loadStoredOverrides();
    // The level controller is looked up when the callback runs, not when it is set, so a level
    // that appears later is still found.
    rebinding->showkey = [] {
        if (auto* lc = LevelControl::Instance.get()) lc->showkey();
    };
    wire();
}

namespace {

// What each rebindable chair action does when pressed and when let go, by the
// action's name; key numbers reach it through ChairControl::keyActionNames().
struct KeyCommand {
    const char* action;
    void (MC_Control::*performed)();
    void (MC_Control::*released)();
};
// Each release must remove the code its press pushed, on the same leg: LFB pushes kBackward on leg
// 1 and LFN2 removes kBackward from leg 1. A mismatched pair would leave a move on the stack after
// the key is let go.
constexpr KeyCommand kKeyCommands[] = {
    {"LBF", &MC_Control::LBF, &MC_Control::LBN1},           {"LFF", &MC_Control::LFF, &MC_Control::LFN1},
    {"RFF", &MC_Control::RFF, &MC_Control::RFN1},           {"RBF", &MC_Control::RBF, &MC_Control::RBN1},
    {"LBB", &MC_Control::LBB, &MC_Control::LBN2},           {"LFB", &MC_Control::LFB, &MC_Control::LFN2},
    {"RFB", &MC_Control::RFB, &MC_Control::RFN2},           {"RBB", &MC_Control::RBB, &MC_Control::RBN2},
    {"Ability1", &MC_Control::Ability1, &MC_Control::AbNorm1}, {"Ability2", &MC_Control::Ability2, &MC_Control::AbNorm2},
};

// The command of key number `key`; null outside 0..9.
const KeyCommand* keyCommand(int key) {
    // Built once, on the first call, by matching names. Since wire() asks for key 0 during awake,
    // an action without a command throws there instead of at some later key press.
    static const auto byKey = [] {
        std::array<const KeyCommand*, ChairControl::kKeyCount> out{};
        for (size_t k = 0; k < out.size(); ++k) {
            std::string_view name = ChairControl::keyActionNames()[k];
            for (const KeyCommand& c : kKeyCommands)
                if (name == c.action) out[k] = &c;
            if (!out[k]) throw std::logic_error("MC_Control: no command for the chair action " + std::string(name));
        }
        return out;
    }();
    return key >= 0 && key < ChairControl::kKeyCount ? byKey[size_t(key)] : nullptr;
}

}  // namespace

void MC_Control::wire() {
    for (int k = 0; k < ChairControl::kKeyCount; ++k) {
        const KeyCommand* cmd = keyCommand(k);
        tp::InputAction& action = *controls->rebindableAction(k);
        // The callback holds a raw this, so it must not outlive the controller; it is registered
        // on an action of the ChairControl that the controller owns.
        action.onPerformed([this, cmd](const tp::InputCallbackContext&) { (this->*cmd->performed)(); });
        action.onCancelled([this, cmd](const tp::InputCallbackContext&) { (this->*cmd->released)(); });
    }
    auto& c = controls->Chair;
    c.LockCam().onPerformed([this](const tp::InputCallbackContext&) {
        tp::Log::info("LockCam");
        LockCam();
    });
    c.SavePoint().onPerformed([this](const tp::InputCallbackContext&) {
        tp::Log::info("SetSavePoint");
        SetSavePoint();
    });
}

void MC_Control::start() { ensureInitialised(); }

void MC_Control::onEnable() { ControlTrigger(true); }
void MC_Control::onDisable() { ControlTrigger(false); }

void MC_Control::initializeFx() {
    initialised_ = true;
    // Joint 0 alone supplies the default drives for all four legs. They have to be read before a
    // command stiffens that joint, or the ability drives would be taken for the defaults.
    if (auto* j0 = joint(0)) {
        XDriveD = j0->angularXDrive;
        YZDriveD = j0->angularYZDrive;
    }
    const float spring = ChairID == 4 ? 60000.0f : 50000.0f;
    // The ability drives start as copies of the defaults, so settings other than spring and damper
    // carry over.
    XDrive = XDriveD;
    XDrive.positionSpring = spring;
    XDrive.positionDamper = 10;
    YZDrive = YZDriveD;
    YZDrive.positionSpring = spring;
    YZDrive.positionDamper = 10;
    for (size_t i = 0; i < 8; ++i) {
        restQua[i] = tp::Quat::euler(restrotates[i]);
        forwardQua[i] = tp::Quat::euler(forwardrotations[i]);
        backwardQua[i] = tp::Quat::euler(backwardrotations[i]);
    }
    legsStage = {0, 0, 0, 0};
    setAbilities();
}

void MC_Control::update() { perFrame(tp::Time::deltaTime()); }

void MC_Control::fixedUpdate() {
    if (auto* body = gameObject().getComponent<tp::RigidBody>())
        body->addForce(tp::Vec3::up() * (balence * tp::Time::fixedDeltaTime()), tp::ForceMode::Force);
}

// --- joint helpers ---------------------------------------------------------

void MC_Control::setLegRotations(int leg, tp::Quat first, tp::Quat second) {
    // Leg n owns joints 2n and 2n+1, so leg 2 drives joints 4 and 5. A missing joint is skipped
    // and the other is still set.
    if (auto* j = joint(2 * leg)) j->targetRotation = first;
    if (auto* j = joint(2 * leg + 1)) j->targetRotation = second;
}

void MC_Control::poseLeg(int leg, const std::array<tp::Quat, 8>& table) {
    ensureInitialised();  // `table` is one of the controller's own, filled there
    setLegRotations(leg, table[size_t(2 * leg)], table[size_t(2 * leg + 1)]);
}

void MC_Control::setLegDrives(int leg, const tp::JointDrive& x, const tp::JointDrive& yz) {
    for (int i : {2 * leg, 2 * leg + 1}) {
        if (auto* j = joint(i)) {
            j->angularXDrive = x;
            j->angularYZDrive = yz;
        }
    }
}

// Used when an ability ends, to give the leg the drives of a leg which that chair's abilities do
// not stiffen. With no source joint the leg keeps its drives.
void MC_Control::copyDrivesOf(int leg, int from) {
    auto* src = joint(from);
    if (!src) return;
    // Copy first: `from` may be one of the leg's own joints.
    tp::JointDrive x = src->angularXDrive, yz = src->angularYZDrive;
    setLegDrives(leg, x, yz);
}

void MC_Control::startTimer() {
    // A scene without a level controller simply has no timer.
    if (auto* lc = LevelControl::Instance.get()) lc->startedtimer();
}

// --- leg commands ------------------------------------------------------------

void MC_Control::LBF() {
    // Type 7 has wheels in place of forward poses: the press sets a starting speed, and type7Frame
    // keeps accelerating while the pushed move stays on the stack.
    if (ChairID == 7) spinWheel(0); else poseLeg(0, forwardQua);
    movesave(kForward, true, 0);
}
void MC_Control::LFF() {
    if (ChairID == 7) spinWheel(1); else poseLeg(1, forwardQua);
    movesave(kForward, true, 1);
}
void MC_Control::RFF() {
    if (ChairID == 7) spinWheel(2); else poseLeg(2, forwardQua);
    movesave(kForward, true, 2);
}
void MC_Control::RBF() {
    if (ChairID == 7) spinWheel(3); else poseLeg(3, forwardQua);
    movesave(kForward, true, 3);
}
void MC_Control::LBB() { poseLeg(0, backwardQua); movesave(kBackward, true, 0); }
void MC_Control::LFB() { poseLeg(1, backwardQua); movesave(kBackward, true, 1); }
void MC_Control::RFB() { poseLeg(2, backwardQua); movesave(kBackward, true, 2); }
void MC_Control::RBB() { poseLeg(3, backwardQua); movesave(kBackward, true, 3); }
// The N0 commands pose a leg at rest without touching its stack, so a move still held there
// remains recorded.
void MC_Control::LBN0() { poseLeg(0, restQua); }
void MC_Control::LFN0() { poseLeg(1, restQua); }
void MC_Control::RFN0() { poseLeg(2, restQua); }
void MC_Control::RBN0() { poseLeg(3, restQua); }

// --- move stack --------------------------------------------------------------

int32_t MC_Control::stackAfter(int32_t a, int move, bool add) {
    if (a < 0) a = 0;  // only reachable by writing the field from outside
    if (add) {
        // Pushing the newest move again changes nothing. setprevioudmove depends on this, because
        // it re-poses by calling the press commands, which push their move again.
        if (a % 4 == move) return a;
        constexpr int32_t kKeep = 1 << (2 * (kMaxStackDepth - 1));  // 4^(depth-1)
        // Shifts the older moves up one digit: forward (1) followed by backward (2) gives 4 * 1 +
        // 2 = 6. At full depth the modulo drops the oldest digit first.
        return 4 * (a % kKeep) + move;
    }
    // With one move or none held, a removal empties the stack.
    if (a <= 3) return 0;
    if (a <= 15) {
        int32_t t = a / 4;
        // Two digits, with t the older. From 6, removing 1 leaves 6 - 4 = 2, while removing 2
        // leaves t = 1.
        return t == move ? a - 4 * move : t;
    }
    if (a % 4 == move) return a / 4;
    // For three digits this is the oldest one: 27 holds 1, 2, 3, and removing 1 gives 27 - 16 =
    // 11, which is 2, 3.
    if (a / 16 == move) return a - 16 * move;
    // Removes the middle of three digits by clearing it and closing the gap: 27 without 2 gives b
    // = 19, then 19 / 4 + 19 % 4 = 4 + 3 = 7, which is 1, 3.
    int32_t b = a - 4 * move;
    return b / 4 + b % 4;
}

// Single entry point for stack changes. Rest (0) is refused as a move because a zero digit means
// that nothing is held.
void MC_Control::movesave(int move, bool add, int id) {
    if (id < 0 || id > 3 || move < 1 || move > 3) return;
    ensureInitialised();
    startTimer();
    legsStage[size_t(id)] = stackAfter(legsStage[size_t(id)], move, add);
    if (add) {
        // A forward or backward move takes the leg back from ability stiffness. Ability pushes are
        // left out because their callers have just set the stiff drives.
        if (move != kAbility) setLegDrives(id, XDriveD, YZDriveD);
    } else {
        setprevioudmove(id);
    }
}

void MC_Control::setprevioudmove(int id) {
    if (id < 0 || id > 3) return;
    switch (legsStage[size_t(id)] % 4) {
        case kForward:
            // These calls re-enter movesave with add set, which finds the move already newest and
            // does not come back here, so the recursion ends.
            switch (id) { case 0: LBF(); break; case 1: LFF(); break; case 2: RFF(); break; default: RBF(); }
            break;
        case kBackward:
            switch (id) { case 0: LBB(); break; case 1: LFB(); break; case 2: RFB(); break; default: RBB(); }
            break;
        case kAbility:
            // Calling Ability1 or Ability2 instead could move a second leg and push its stack as
            // well; this re-poses one leg.
            abilityPose(id);
            break;
        default:
            // The rest pose leaves the drives alone, which is why the ability releases restore
            // them before removing their move.
            poseLeg(id, restQua);
    }
}

// --- other operations --------------------------------------------------------

void MC_Control::SetSavePoint() {
    if (auto* lc = LevelControl::Instance.get()) lc->speedup();
    if (auto* body = gameObject().getComponent<ChairData>()) body->setsavepoint();
}

void MC_Control::LockCam() {
    if (auto* body = gameObject().getComponent<ChairData>()) body->LockCam();
}

void MC_Control::ControlTrigger(bool a) {
    // Before awake there is no action map to switch, but the requested state is still recorded.
    if (controls) {
        if (a) controls->Chair.Enable(); else controls->Chair.Disable();
    }
    ControlisOn = a;
}

// Runs the same command as the key, so buttons and keys share one stack per leg.
void MC_Control::MobileButtonPerformed(int num) {
    if (const KeyCommand* cmd = keyCommand(num)) (this->*cmd->performed)();
}

void MC_Control::MobileButtonRelease(int num) {
    if (const KeyCommand* cmd = keyCommand(num)) (this->*cmd->released)();
}

void MC_Control::keyrebind(int key) {
    if (rebinding) rebinding->keyrebind(key);
}

void MC_Control::RemapButtonClicked(tp::InputAction& actionToRebind, int key) {
    if (rebinding) rebinding->RemapButtonClicked(actionToRebind, key);
}

void MC_Control::Saverebind(tp::InputAction& actionToRebind, int key, const std::string& origin) {
    if (rebinding) rebinding->Saverebind(actionToRebind, key, origin);
}

void MC_Control::reflect(tp::TypeBuilder<MC_Control>& t) {
    t.name("MC_Control")
        .field("ChairID", &MC_Control::ChairID)
        .field("balence", &MC_Control::balence)
        .field("turnspeed", &MC_Control::turnspeed)
        .field("flag", &MC_Control::flag)
        .field("ControlisOn", &MC_Control::ControlisOn)
        .field("leftturn", &MC_Control::leftturn)
        .field("rightturn", &MC_Control::rightturn);
    for (int k = 0; k < 4; ++k) {
        // The lambdas capture k by value because they outlive the loop. Negative values are stored
        // as 0, an empty stack.
        t.property<int>("legsStage" + std::to_string(k),
                        [k](const MC_Control& c) { return int(c.legsStage[size_t(k)]); },
                        [k](MC_Control& c, int v) { c.legsStage[size_t(k)] = v < 0 ? 0 : v; });
    }
    t.method("LBF", &MC_Control::LBF).method("LFF", &MC_Control::LFF)
        .method("RFF", &MC_Control::RFF).method("RBF", &MC_Control::RBF)
        .method("LBB", &MC_Control::LBB).method("LFB", &MC_Control::LFB)
        .method("RFB", &MC_Control::RFB).method("RBB", &MC_Control::RBB)
        .method("LBN0", &MC_Control::LBN0).method("LFN0", &MC_Control::LFN0)
        .method("RFN0", &MC_Control::RFN0).method("RBN0", &MC_Control::RBN0)
        .method("LBN1", &MC_Control::LBN1).method("LFN1", &MC_Control::LFN1)
        .method("RFN1", &MC_Control::RFN1).method("RBN1", &MC_Control::RBN1)
        .method("LBN2", &MC_Control::LBN2).method("LFN2", &MC_Control::LFN2)
        .method("RFN2", &MC_Control::RFN2).method("RBN2", &MC_Control::RBN2)
        .method("LBN3", &MC_Control::LBN3).method("LFN3", &MC_Control::LFN3)
        .method("RFN3", &MC_Control::RFN3).method("RBN3", &MC_Control::RBN3)
        .method("Ability1", &MC_Control::Ability1).method("Ability2", &MC_Control::Ability2)
        .method("AbNorm1", &MC_Control::AbNorm1).method("AbNorm2", &MC_Control::AbNorm2)
        .method("SetSavePoint", &MC_Control::SetSavePoint).method("LockCam", &MC_Control::LockCam)
        .method("ControlTrigger", &MC_Control::ControlTrigger)
        .method("MobileButtonPerformed", &MC_Control::MobileButtonPerformed)
        .method("MobileButtonRelease", &MC_Control::MobileButtonRelease)
        .method("keyrebind", &MC_Control::keyrebind);
}

}  // namespace tetrapod
