#include "game/course/SavePoints.h"

#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "game/arena/Legs1.h"
#include "game/course/ChairData.h"
#include "game/course/LevelControl.h"
#include "game/menu/BGMControl.h"

namespace tetrapod {

namespace {
constexpr int kStoneLevel = 2;

// When this returns true, lc is set and not null, so callers use it without another check.
bool onStoneLevel(LevelControl*& lc) {
    lc = LevelControl::Instance.get();
    return lc && lc->level == kStoneLevel;
}
}  // namespace

void SavePoints::show(const std::vector<tp::Material>& set) {
    tp::MeshRenderer* r = mesh ? mesh.get() : gameObject().getComponent<tp::MeshRenderer>();
    // An empty set leaves the current look in place.
    if (r && !set.empty()) r->setMaterials(set);
}

void SavePoints::setsavepoint() {
    if (isstartorend) return;
    iscurrentsavepoint = true;
    show(materialsON);
}

void SavePoints::resetsavepoint() {
    if (isstartorend) return;
    iscurrentsavepoint = false;
    show(materialsOFF);
}

void SavePoints::update() {
    LevelControl* lc = nullptr;
    if (!onStoneLevel(lc)) return;
    // The controller clears the flags every step; a target whose stone stopped
    // reporting goes dark.
    if (checkid < 0 || checkid >= int(lc->level3flags.size()) || lc->level3flags[size_t(checkid)]) return;
    // Clearing isOn along with the look lets the next stone to arrive play the sound again.
    show(materialsOFF);
    isOn = false;
}

void SavePoints::legTouch(tp::GameObject& other) {
    if (!isgoal) return;
    Legs1* leg = other.getComponent<Legs1>();
    // Objects without a Legs1, and legs without a chair body, are ignored.
    if (ChairData* body = leg ? leg->ChairData.get() : nullptr) body->checkifFinish();
}

void SavePoints::onContactBegin(const tp::Contact& contact) {
    if (contact.other) legTouch(*contact.other);
}

void SavePoints::stoneInside(tp::Collider& other) {
    LevelControl* lc = nullptr;
    if (!onStoneLevel(lc) || other.gameObject().tag() != "Stone") return;
    // A plain save point (checkid outside the four targets) is no target: a
    // stone rolling through it neither lights it nor reports.
    if (checkid < 0 || checkid >= int(lc->level3flags.size())) return;
    if (!isOn && BGMControl::Instance) BGMControl::Instance->playsound("good thing");
    lc->setLevel3flags(checkid);
    show(materialsON);
    isOn = true;
}

void SavePoints::onTriggerBegin(tp::Collider& other) {
    legTouch(other.gameObject());
    stoneInside(other);
}

void SavePoints::onTriggerStay(tp::Collider& other) {
    // A goal volume the legs walk into: the last foot can arrive after every
    // leg's touch began, so legs inside keep asking, once a step at most.
    if (isgoal && world().time().fixedStepCount != lastGoalStep_) {
        lastGoalStep_ = world().time().fixedStepCount;
        legTouch(other.gameObject());
    }
    stoneInside(other);
}

void SavePoints::reflect(tp::TypeBuilder<SavePoints>& t) {
    t.name("SavePoints")
        .field("isstartorend", &SavePoints::isstartorend)
        .field("isgoal", &SavePoints::isgoal)
        .field("facing", &SavePoints::facing)
        .field("checkid", &SavePoints::checkid)
        .field("iscurrentsavepoint", &SavePoints::iscurrentsavepoint)
        .field("isOn", &SavePoints::isOn)
        .method("setsavepoint", &SavePoints::setsavepoint)
        .method("resetsavepoint", &SavePoints::resetsavepoint);
}

}  // namespace tetrapod
