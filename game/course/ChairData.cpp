#include "game/course/ChairData.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/orbit_camera_rig.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "game/arena/Legs1.h"
#include "game/chair/MobileUIContorller.h"
#include "game/content/PhysicsLayers.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/course/LevelControl.h"
#include "game/course/SavePoints.h"
#include "game/menu/BGMControl.h"

namespace tetrapod {

namespace {
using tp::Quat;
using tp::Vec3;

constexpr int kLastLevel = 11;
constexpr float kStepsPerMetre = 5;       // the follow point's heights snap to 0.2 m steps
constexpr float kHeightDeadBand = 0.15f;  // ... once the seat is this far from the last one
constexpr float kFollowBelow = 0.4f;      // it settles this far below the snapped height
constexpr float kTurnRate = 45;           // degrees per second of heading change
constexpr float kSameRotation = 0.999999f;

void play(const char* name) {
    if (BGMControl::Instance) BGMControl::Instance->playsound(name);
}

// Rotation about world up that turns world forward into `dir` flattened;
// none for a vertical or zero direction. Built from the angle, so a facing
// straight back turns about up rather than rolling the chair over.
Quat yawTowards(Vec3 dir) {
    if (dir.x * dir.x + dir.z * dir.z < 1e-12f) return Quat::identity();
    return Quat::axisAngleRad(Vec3::up(), std::atan2(dir.x, dir.z));
}

Quat rotateTowards(Quat from, Quat to, float maxDeg) {
    if (std::fabs(from.dot(to)) > kSameRotation) return to;
    const float angle = Quat::angle(from, to);
    if (angle <= maxDeg) return to;
    return Quat::slerp(from, to, maxDeg / angle).normalized();
}

void stop(tp::GameObject& part) {
    if (auto* body = part.getComponent<tp::RigidBody>()) body->setVelocity({});
}

bool isDescendant(const tp::GameObject& obj, const tp::GameObject& ancestor) {
    for (const tp::GameObject* p = obj.parent(); p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

tp::OrbitCameraRig* mainRig() {
    tp::Camera* cam = tp::Camera::main();
    return cam ? cam->gameObject().getComponent<tp::OrbitCameraRig>() : nullptr;
}
}  // namespace

ChairData* ChairData::attach(tp::GameObject& chair) {
    tp::GameObject* seat = chairSeat(chair);
    if (!seat) return nullptr;
    auto* body = seat->addComponent<ChairData>();
    linkChairBody(chair, *body);
    return body;
}

void ChairData::start() {
    started_ = true;
    // The parts' rest poses are taken in their own start, which ran before
    // this one: a move asked for earlier happens now.
    if (moveOnStart_) MovetoSavePoint();
    moveOnStart_ = false;
    const tp::Transform& seat = transform();
    forwardDir = seat.forward();
    currentPos = seat.position();
    if (turnOff) return;
    if (tp::OrbitCameraRig* rig = mainRig()) {
        rig->follow = camFollow;
        rig->lookAt = camFollow;
    }
    lockcam = false;
    LockCam();
}

void ChairData::LockCam() {
    lockcam = !lockcam;
    if (turnOff) return;
    if (tp::OrbitCameraRig* rig = mainRig()) rig->recenterHeading = !lockcam;
}

bool ChairData::checkPos() {
    SavePoints* found = nullptr;
    for (const tp::Ref<tp::GameObject>& f : foot) {
        if (!f) return false;
        const std::vector<tp::Collider*> hits =
            tp::Physics::overlapSphere(f->transform().position(), kFootRadius, 1u << PhysicsLayers::SavePoint);
        if (hits.empty()) return false;
        SavePoints* sp = hits.front()->gameObject().getComponentInParent<SavePoints>();
        // A collider on the layer that belongs to no save point is no save point.
        if (!sp || (found && sp != found)) return false;
        found = sp;
    }
    currentsavepoint = found;
    return true;
}

void ChairData::setsavepoint() {
    LevelControl* lc = LevelControl::Instance.get();
    if (lc && lc->ended) {
        newlevel();
        return;
    }
    if (!checkPos() || !currentsavepoint) return;
    SavePoints* sp = currentsavepoint.get();
    if (sp->iscurrentsavepoint || sp->isstartorend) return;
    if (lc && lc->savepointleft <= 0) {
        play("bad thing");
        lc->nomoresaveptfx();
        return;
    }
    play("good thing");
    savePos = sp->transform().position() + Vec3::up() * kSaveLift;
    saveForward = opposite ? -sp->facing : sp->facing;
    if (lastsavepoint) lastsavepoint->resetsavepoint();
    sp->setsavepoint();
    lastsavepoint = sp;
    if (lc) lc->saveminusone();
}

void ChairData::MovetoSavePoint() {
    play("high");
    if (!started_) {
        moveOnStart_ = true;
        return;
    }
    tp::GameObject& seatObj = gameObject();
    tp::Transform& seat = transform();
    stop(seatObj);
    Legs1* seatLeg = seatObj.getComponent<Legs1>();
    if (seatLeg) seatLeg->resetPos();
    const Vec3 restPos = seat.position();
    const Quat restRot = seat.rotation();

    // The seat's rest pose, turned from world forward to the save point's
    // facing and set down on savePos. The rest rotation carries how the seat
    // is built (a backwards seat stays backwards), so every chair ends up
    // facing the same way.
    const Vec3 originLocal = seatLeg ? seatLeg->originLocalPos : seat.localPosition();
    const Quat originRot = seatLeg ? seatLeg->originRotation : seat.localRotation();
    const Vec3 facing = opposite ? -saveForward : saveForward;
    const Quat yaw = yawTowards(facing);
    Vec3 pos = savePos + yaw * originLocal;
    pos.y = savePos.y + originLocal.y;
    const Quat rot = (yaw * originRot).normalized();
    seat.setPositionAndRotation(pos, rot);

    // The legs hang beside the seat, not under it: their rest poses are
    // carried along with the seat's move so the joints start at rest.
    const Quat turn = rot * restRot.inverse();
    for (const tp::Ref<Legs1>& leg : legs) {
        if (!leg || leg.get() == seatLeg) continue;
        tp::GameObject& part = leg->gameObject();
        leg->resetPos();
        if (!isDescendant(part, seatObj)) {
            tp::Transform& t = part.transform();
            t.setPositionAndRotation(pos + turn * (t.position() - restPos), (turn * t.rotation()).normalized());
        }
        stop(part);
    }
}

void ChairData::checkifFinish() {
    LevelControl* lc = LevelControl::Instance.get();
    if (!checkPos() || (lc && lc->ended)) return;
    SavePoints* goal = currentsavepoint.get();
    if (!goal || !goal->isgoal) return;
    lastsavepoint = goal;
    savePos = goal->transform().position() + Vec3::up() * kSaveLift;
    if (lc) lc->endgame();
}

void ChairData::toLevelStart() {
    currentsavepoint.reset();
    lastsavepoint.reset();
    saveForward = opposite ? -Vec3::forward() : Vec3::forward();
    savePos = {};
    MovetoSavePoint();
}

void ChairData::newlevel() {
    if (LevelControl* lc = LevelControl::Instance.get()) lc->setnewLevel(std::min(lc->level + 1, kLastLevel));
    toLevelStart();
    if (MobileUIContorller* m = MobileUIContorller::Instance()) m->showNextButton(false);
}

void ChairData::resetstage() {
    play("high");
    toLevelStart();
}

void ChairData::freeze() {
    if (auto* body = gameObject().getComponent<tp::RigidBody>()) body->setKinematic(true);
    for (const tp::Ref<Legs1>& leg : legs)
        if (leg)
            if (auto* body = leg->gameObject().getComponent<tp::RigidBody>()) body->setKinematic(true);
}

void ChairData::update() {
    if (transform().position().y < kFallHeight) MovetoSavePoint();
    const bool onOne = checkPos() && currentsavepoint;
    savebutton = onOne && !currentsavepoint->iscurrentsavepoint && !currentsavepoint->isstartorend;
    if (MobileUIContorller* m = MobileUIContorller::Instance()) m->showSaveButton(savebutton);
}

void ChairData::lateUpdate() { moveFollowPoint(tp::Time::deltaTime()); }

void ChairData::moveFollowPoint(float dt) {
    const tp::Transform& seat = transform();
    currentPos = currentPos * (1 - 2 * dt) + seat.position() * (2 * dt);
    if (std::fabs(targethigh - currentPos.y) > kHeightDeadBand)
        targethigh = std::nearbyint(currentPos.y * kStepsPerMetre) / kStepsPerMetre;  // halves to even
    if (!camFollow) return;
    tp::Transform& follow = camFollow->transform();
    const float y = follow.position().y;
    follow.setPosition(Vec3{currentPos.x, y + dt * ((targethigh - kFollowBelow - y) * 0.5f), currentPos.z});
    if (lockcam) return;

    forwardDir = forwardDir * (1 - 0.5f * dt) + seat.forward() * (0.5f * dt);
    forwardDir.y = 0;
    const float len = forwardDir.length();
    forwardDir = len > 0.00001f ? forwardDir / len : Vec3{};
    if (forwardDir.sqrLength() == 0) return;  // no heading to turn to
    // The follow point looks the way the chair faces, so the rig re-centres
    // behind it; a seat built backwards faces against its own forward.
    const Quat target = Quat::lookRotation(opposite ? -forwardDir : forwardDir);
    follow.setRotation(rotateTowards(follow.rotation(), target, kTurnRate * dt));
}

void ChairData::reflect(tp::TypeBuilder<ChairData>& t) {
    t.name("ChairData")
        .field("opposite", &ChairData::opposite)
        .field("turnOff", &ChairData::turnOff)
        .field("savePos", &ChairData::savePos)
        .field("saveForward", &ChairData::saveForward)
        .field("currentPos", &ChairData::currentPos)
        .field("targethigh", &ChairData::targethigh)
        .field("forwardDir", &ChairData::forwardDir)
        .field("lockcam", &ChairData::lockcam)
        .method("setsavepoint", &ChairData::setsavepoint)
        .method("MovetoSavePoint", &ChairData::MovetoSavePoint)
        .method("checkifFinish", &ChairData::checkifFinish)
        .method("newlevel", &ChairData::newlevel)
        .method("resetstage", &ChairData::resetstage)
        .method("LockCam", &ChairData::LockCam)
        .method("freeze", &ChairData::freeze);
}

}  // namespace tetrapod
