#pragma once
// The single-player chair body, on a course chair's seat: it moves the
// camera's follow point after the chair, tests whether every foot stands on
// one save point, activates save points when the player asks, puts the chair
// back on the last one after a fall, reports the finish on the goal pad and
// takes the chair to the next level's start. Calls into a level controller
// or an effect player the scene lacks are skipped.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"

namespace tetrapod {

class Legs1;
class SavePoints;

class ChairData : public tp::Component {
public:
    std::vector<tp::Ref<Legs1>> legs;          // scene: every leg part's link (the seat's too)
    std::vector<tp::Ref<tp::GameObject>> foot; // scene: foot points at the leg tips
    tp::Ref<tp::GameObject> camFollow;         // scene: the camera's follow point
    bool opposite = false;                     // scene: the seat is built facing backwards
    bool turnOff = false;                      // scene: leave the camera alone

    tp::Vec3 savePos;                              // where the chair returns to
    tp::Vec3 saveForward = tp::Vec3::forward();    // facing stored with savePos (negated when opposite)
    tp::Ref<SavePoints> lastsavepoint;             // activated last (or the goal reached)
    tp::Ref<SavePoints> currentsavepoint;          // under every foot at the last contact test
    tp::Vec3 currentPos;                           // smoothed seat position
    float targethigh = 0;                          // follow point's snapped target height
    tp::Vec3 forwardDir;                           // smoothed horizontal heading
    bool lockcam = false;                          // the follow point keeps its heading
    // Whether the on-screen save button should show: every foot on a save
    // point that can still be activated. Refreshed every frame.
    bool savebutton = false;

    static constexpr float kFootRadius = 0.06f;    // reach of a foot point
    static constexpr float kFallHeight = -1;       // a seat below this has fallen
    static constexpr float kSaveLift = 0.15f;      // savePos above the save point

    // Adds a chair body to the seat of `chair` (a spawned chair object) with
    // its scene fields taken from the chair's parts.
    static ChairData* attach(tp::GameObject& chair);

    // The all-feet contact test; on success `currentsavepoint` is the save
    // point under every foot (none for a chair without feet).
    bool checkPos();
    // The player's save-point action. Virtual so the chair's tests can count its calls.
    virtual void setsavepoint();
    // Puts the chair back on `savePos`, facing the stored way, at rest (a
    // fall, the in-level menu's checkpoint entry). On a chair that has not
    // run a frame yet the move waits for its first one. Virtual so the
    // level's tests can count its calls, like resetstage.
    virtual void MovetoSavePoint();
    // A leg touched the goal pad.
    void checkifFinish();
    // On to the next level's start (level 11 starts again).
    void newlevel();
    // Forgets the level's save points and returns to its start.
    virtual void resetstage();
    // Toggles `lockcam`; the camera re-centres behind the chair exactly when
    // it is off. Virtual so the chair's tests can count its calls.
    virtual void LockCam();
    // Makes the seat and every leg kinematic.
    void freeze();

    void start() override;
    void update() override;
    void lateUpdate() override;

    static void reflect(tp::TypeBuilder<ChairData>& t);

private:
    void toLevelStart();
    void moveFollowPoint(float dt);

    bool started_ = false;
    bool moveOnStart_ = false;  // a return asked for before the parts knew their rest poses
};

}  // namespace tetrapod
