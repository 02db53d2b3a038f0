/*
 * Assembles a playable chair from a ChairRig: rigid bodies for the seat, leg segments and any
 * extras, the joints that drive them, and the MC_Control on the seat that receives those joints.
 * buildChair does the assembly under a given root, and spawnChair wraps it to place a new chair in
 * a world. linkChairBody is for a chair already built, since it collects the finished parts into a
 * ChairData. Object names and child order matter here, because the lookups at the end find parts
 * by them.
 */
#include "game/content/chairs/ChairBuilder.h"

#include <string>

#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "game/arena/Legs1.h"
#include "game/chair/MC_Control.h"
#include "game/course/ChairData.h"
#include "game/content/chairs/ChairLookBuilder.h"
#include "game/content/chairs/ChairRigs.h"
#include "game/content/chairs/ChairSounds.h"
#include "game/content/PhysicsLayers.h"

namespace tetrapod {

namespace {
using tp::Vec3;

constexpr int kSeatLayer = PhysicsLayers::Chair;
constexpr float kWheelRadius = 0.05f;
constexpr float kBaseThickness = 0.04f;
constexpr float kLiftGap = 0.23f;    // seat underside to base top with the lift at rest
constexpr float kBoardDrop = 0.2f;   // chair type 3's boards hang this far under the seat
// Fastest the boards slide (m/s). Uncapped, boards pushed out under a crouching
// bench threw its seat 4.3 m high; at this speed a standing bench still rises
// 0.6 m and a crouching one's seat reaches 1.4 m: a spring, not a launch.
constexpr float kBoardSpeed = 4.0f;

// One collision group per chair, so a chair's own parts never touch each
// other; counted per world, so the same scene gets the same groups in any world.
struct ChairGroups {
    int last = 0;
};
// Groups run from 1 to 1000000 and then start again at 1, so 0 is not handed out. The reference
// points into the world's own context, so the count carries over to the next chair.
int nextCollisionGroup(tp::World& world) {
    int& group = world.context<ChairGroups>().last;
    group = group % 1000000 + 1;
    return group;
}

// Callers turn on continuous collision for leg segments and wheels, and leave it off for the seat,
// base and boards.
tp::RigidBody* addBody(tp::GameObject& obj, float mass, int group, bool ccd) {
    auto* body = obj.addComponent<tp::RigidBody>();
    body->setMass(mass);
    body->setCollisionGroup(group);
    body->setContinuousCollision(ccd);
    return body;
}

// Joins obj to the connected body with the same drive about all three angular axes, so one setting
// holds a segment against swing, sideways lean and twist.
tp::ConfigurableJoint* addDrivenJoint(tp::GameObject& obj, tp::RigidBody* connected, const tp::JointDrive& drive,
                                      float speedCap) {
    auto* j = obj.addComponent<tp::ConfigurableJoint>();
    j->setConnectedBody(connected);
    // The pivot is the object's own origin, so placing a segment at a hip or knee also places its
    // joint there.
    j->setAnchor(Vec3::zero());
    // +x of the joint is world -x, so a positive x angle swings the foot forwards.
    j->setAxis(Vec3{-1, 0, 0});
    j->setSecondaryAxis(Vec3::up());
    j->angularXDrive = drive;
    j->angularYZDrive = drive;
    j->maxDriveSpeed = speedCap;
    return j;
}

// A capsule segment hanging from its object's origin (the joint) down `length`.
void addSegmentShape(tp::GameObject& seg, float length, float radius, float friction) {
    auto* cap = seg.addComponent<tp::CapsuleCollider>();
    cap->setRadius(radius);
    // The height includes both round caps. A segment of length 0.3 and radius 0.03 is 0.36 high
    // and reaches from 0.03 above its joint to 0.33 below it.
    cap->setHeight(length + 2 * radius);
    cap->setCenter(Vec3{0, -length / 2, 0});
    cap->setFriction(friction);
}

Legs1* addLegLink(tp::GameObject& obj, bool sounds) {
    auto* leg = obj.addComponent<Legs1>();
    // True for lower segments and wheels, false for the seat and upper segments; the clip is set
    // on all of them.
    leg->isbottom = sounds;
    leg->clip = chairKnockClip();
    return leg;
}
}  // namespace

// Height of the hips above the floor with the legs straight down. Two 0.3 segments with a leg
// radius of 0.03 give 0.63; on wheels the wheel radius replaces the leg radius, giving 0.65.
float chairHipHeight(const ChairRig& rig) {
    float below = rig.upperLength + rig.lowerLength;
    return below + (rig.extra == RigExtra::Wheels ? kWheelRadius : rig.legRadius);
}

// Local heights count from the root, which stands at floor level. Bodies are created from the seat
// outwards, because each joint needs the body it connects to.
void buildChair(tp::GameObject& root, const ChairRig& rig) {
    tp::World& world = root.world();
    const int group = nextCollisionGroup(world);
    const float hipY = chairHipHeight(rig);
    const bool wheeled = rig.extra == RigExtra::Wheels;
    const Vec3 half = rig.seatSize * 0.5f;

    // Rig has to be the root's first child and Seat the first child of Rig: chairSeat looks both
    // up by index 0.
    tp::GameObject* rigObj = world.createObject("Rig", &root);
    tp::GameObject* seat = world.createObject("Seat", rigObj);
    seat->setTag("Chair");
    seat->setLayer(kSeatLayer);
    // Wheeled chairs carry their seat on a lift over the base the legs hang from.
    const float seatBottom = wheeled ? hipY + kBaseThickness / 2 + kLiftGap : hipY;
    // The object's origin is the middle of the seat, hence half.y. For a wheeled chair with hips
    // at 0.65 the underside is at 0.65 + 0.02 + 0.23 = 0.90.
    seat->transform().setLocalPosition(Vec3{0, seatBottom + half.y, 0});
    tp::RigidBody* seatBody = addBody(*seat, rig.seatMass, group, false);
    seatBody->setAngularDrag(rig.seatAngularDrag);
    auto* seatBox = seat->addComponent<tp::BoxCollider>();
    seatBox->setSize(rig.seatSize);
    auto* ctl = seat->addComponent<MC_Control>();
    ctl->ChairID = rig.chairId;
    ctl->balence = rig.balence;
    ctl->turnspeed = rig.turnspeed;
    ctl->restrotates = rig.rest;
    ctl->forwardrotations = rig.forward;
    ctl->backwardrotations = rig.backward;
    ctl->turncentre = seatBody;
    addLegLink(*seat, false);

    // What the legs hang from: the seat, or the base of a wheeled chair.
    tp::GameObject* hipCarrier = seat;
    // Stays the seat unless the wheeled branch replaces it with the base, so the leg loop can
    // attach hips without knowing the chair type.
    tp::RigidBody* hipBody = seatBody;
    tp::ConfigurableJoint* lift = nullptr;
    if (wheeled) {
        tp::GameObject* base = world.createObject("Base", rigObj);
        base->setLayer(kSeatLayer);
        base->transform().setLocalPosition(Vec3{0, hipY, 0});
        hipBody = addBody(*base, 1.0f, group, false);
        auto* box = base->addComponent<tp::BoxCollider>();
        Vec3 baseSize{rig.seatSize.x * 0.8f, kBaseThickness, rig.seatSize.z * 0.8f};
        box->setSize(baseSize);
        lift = base->addComponent<tp::ConfigurableJoint>();
        lift->setConnectedBody(seatBody);
        // With rotation locked the base stays level with the seat, and the y axis carries the
        // lift's travel.
        lift->angularXMotion = lift->angularYMotion = lift->angularZMotion = tp::JointMotion::Locked;
        lift->yMotion = tp::JointMotion::Limited;
        // The 0.2 limit is less than the 0.23 gap between the seat's underside and the base's top,
        // so the two stay apart at full travel.
        lift->linearLimit = {0.2f, 0, 0};
        lift->yDrive = {8000, 300, 2000};
        hipCarrier = base;

        // The post between seat and base; its height follows the lift.
        tp::GameObject* post = world.createObject("Stick", seat);
        // Centred in the gap, measured from the middle of the seat. The post has no body of its
        // own and hangs under the seat object.
        post->transform().setLocalPosition(Vec3{0, -half.y - kLiftGap / 2, 0});
        auto* stick = post->addComponent<tp::CapsuleCollider>();
        stick->setRadius(0.03f);
        // Comes to 0.35 - 0.12 = 0.23, the same as kLiftGap, so the post fills the gap at rest. A
        // change to that constant needs one here too.
        stick->setHeight(0.35f - 0.8f * 0.15f);
        ctl->stick = stick;
    }
    (void)hipCarrier;

    // Legs: 0 left-back, 1 left-front, 2 right-front, 3 right-back.
    const float hx = half.x - rig.hipInsetX, hz = half.z - rig.hipInsetZ;
    // The insets pull the hips in from the seat's edges: a seat 0.5 wide with an inset of 0.05
    // puts them at x = -0.2 and 0.2.
    const Vec3 hips[4] = {{-hx, hipY, -hz}, {-hx, hipY, hz}, {hx, hipY, hz}, {hx, hipY, -hz}};
    std::vector<tp::GameObject*> lowers;
    for (int k = 0; k < 4; ++k) {
        std::string n = "Leg" + std::to_string(k);
        tp::GameObject* upper = world.createObject(n + "Upper", rigObj);
        upper->setLayer(PhysicsLayers::Leg);
        upper->transform().setLocalPosition(hips[k]);
        addBody(*upper, rig.segmentMass, group, true);
        addSegmentShape(*upper, rig.upperLength, rig.legRadius, rig.footFriction);
        // Joints are stored in pairs, hip at 2k and knee at 2k + 1, so leg 2 fills slots 4 and 5.
        ctl->legs[size_t(2 * k)] = addDrivenJoint(*upper, hipBody, rig.legDrive, rig.legSpeedCap);
        addLegLink(*upper, false);

        tp::GameObject* lower = world.createObject(n + "Lower", rigObj);
        lower->setLayer(PhysicsLayers::Leg);
        // The knee lies at the lower end of the upper segment.
        lower->transform().setLocalPosition(hips[k] - Vec3{0, rig.upperLength, 0});
        auto* lowerBody = addBody(*lower, rig.segmentMass, group, true);
        addSegmentShape(*lower, rig.lowerLength, rig.legRadius, rig.footFriction);
        // Connected to the upper segment, not to the seat, so the knee's angle is relative to its
        // own thigh.
        ctl->legs[size_t(2 * k + 1)] = addDrivenJoint(*lower, upper->getComponent<tp::RigidBody>(), rig.legDrive,
                                                      rig.legSpeedCap);
        addLegLink(*lower, true);
        lowers.push_back(lower);

        tp::GameObject* foot = world.createObject("Foot", lower);
        // A bare marker at the leg's lowest point, under the round cap or under the wheel.
        // linkChairBody finds it by this exact name.
        foot->transform().setLocalPosition(Vec3{0, -rig.lowerLength - (wheeled ? kWheelRadius : rig.legRadius), 0});

        if (wheeled) {
            tp::GameObject* wheel = world.createObject(n + "Wheel", rigObj);
            wheel->setLayer(PhysicsLayers::Leg);
            // The axle sits at the end of the lower segment, and the wheel's radius reaches the
            // rest of the way to the floor.
            wheel->transform().setLocalPosition(hips[k] - Vec3{0, rig.upperLength + rig.lowerLength, 0});
            addBody(*wheel, 0.2f, group, true);
            auto* roller = wheel->addComponent<tp::CapsuleCollider>();
            roller->setAxis(tp::CapsuleAxis::X);
            roller->setRadius(kWheelRadius);
            // The height runs along the axle and includes the caps: 0.12 less two radii of 0.05
            // leaves a 0.02 wide flat tread.
            roller->setHeight(0.12f);
            roller->setFriction(1.0f);
            auto* axle = wheel->addComponent<tp::ConfigurableJoint>();
            axle->setConnectedBody(lowerBody);
            // The x axis here is +x, opposite to the leg joints, so a positive turn has the
            // opposite sense to a positive leg angle.
            axle->setAxis(Vec3::right());
            axle->setSecondaryAxis(Vec3::up());
            axle->angularYMotion = axle->angularZMotion = tp::JointMotion::Locked;
            // A velocity drive: no spring, the damper pulls toward the target speed.
            axle->angularXDrive = {0, 3, 40};
            ctl->specials.push_back(axle);
            addLegLink(*wheel, true);
        }
    }
    // Added after the loop so that the lift follows the four axles in specials.
    if (wheeled) ctl->specials.push_back(lift);

    if (rig.extra == RigExtra::Sliders) {
        // Two boards under the seat that slide straight down (Ability1) and back.
        const float spread = 2 * hx;
        for (int b = 0; b < 2; ++b) {
            tp::GameObject* board = world.createObject("Board" + std::to_string(b), rigObj);
            board->setLayer(kSeatLayer);
            // Board 0 hangs towards the front and board 1 towards the back, each at 60 % of the
            // hip distance: with hz at 0.2 they sit at z = 0.12 and -0.12.
            board->transform().setLocalPosition(Vec3{0, hipY - kBoardDrop, (b == 0 ? 1.0f : -1.0f) * hz * 0.6f});
            addBody(*board, 0.3f, group, false);
            auto* box = board->addComponent<tp::BoxCollider>();
            box->setSize(Vec3{spread, 0.03f, 0.08f});
            box->setFriction(0.9f);
            auto* slide = board->addComponent<tp::ConfigurableJoint>();
            slide->setConnectedBody(seatBody);
            slide->angularXMotion = slide->angularYMotion = slide->angularZMotion = tp::JointMotion::Locked;
            slide->yMotion = tp::JointMotion::Limited;
            // A zero limit leaves no travel, so as built the boards are held at their rest height.
            // The limit has to be widened before the drive can move them.
            slide->linearLimit = {0, 0, 0};
            slide->yDrive = {6000, 200, 1500};
            slide->maxDriveSpeed = kBoardSpeed;
            ctl->specials.push_back(slide);
            // Uses the same order as the slides pushed to specials, so index b means the same
            // board in both.
            ctl->boxColliders[size_t(b)] = box;
        }
    }

    buildChairLook(root, rig);

    tp::GameObject* follow = world.createObject("CamFollow", &root);
    // Rig keeps its default place under the root, so the seat's position within Rig is also right
    // for this object, which hangs directly under the root.
    follow->transform().setLocalPosition(seat->transform().localPosition());
}

tp::GameObject* spawnChair(tp::World& world, int chairId, Vec3 position, float facing, tp::GameObject* parent) {
    const ChairRig& rig = chairRig(chairId);
    return world.instantiate(
        [&](tp::GameObject& root) {
            // The pose is set before buildChair runs, so the bodies and joints are created with
            // the root already placed and turned.
            root.transform().setLocalPosition(position);
            root.transform().setLocalRotation(tp::Quat::axisAngle(Vec3::up(), facing));
            buildChair(root, rig);
        },
        rig.look, parent);
}

// Clearing first lets the same ChairData be linked again without doubled entries. Each link keeps
// a plain pointer to body, which must therefore outlive the chair's use of it.
void linkChairBody(const tp::GameObject& chair, ChairData& body) {
    body.legs.clear();
    body.foot.clear();
    // buildChair puts one of these on the seat, on each of the eight leg segments and on each of a
    // wheeled chair's four wheels, so legs holds more than leg segments.
    for (Legs1* leg : chair.getComponentsInChildren<Legs1>(true)) {
        body.legs.push_back(leg);
        leg->ChairData = &body;
        // The Foot markers hang under the lower segments, so foot ends up shorter than legs and
        // the two lists do not share indices.
        if (tp::GameObject* foot = leg->gameObject().find("Foot")) body.foot.push_back(foot);
    }
    body.camFollow = chair.find("CamFollow");
}

// Relies on the creation order in buildChair: first child of the chair, then first child of that.
// Gives null when the first level is absent.
tp::GameObject* chairSeat(const tp::GameObject& chair) {
    tp::GameObject* rig = chair.child(0);
    return rig ? rig->child(0) : nullptr;
}

// Passes on a null seat as null, so callers have a single result to test.
MC_Control* chairController(const tp::GameObject& chair) {
    tp::GameObject* seat = chairSeat(chair);
    return seat ? seat->getComponent<MC_Control>() : nullptr;
}

}  // namespace tetrapod
