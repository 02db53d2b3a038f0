#pragma once
// Poses of the objects that fixed steps move, at the last two steps, so a
// frame can draw them in between. A 60 Hz frame over 50 Hz physics runs no
// step one frame in six: drawn at their stepped poses, bodies would stand
// still for that frame and jump in the next.
//
// An object joins the history the first time its transform changes during a
// fixed step (physics writing a body back, a mover in fixedUpdate). At the end
// of every step its world pose is recorded. The drawn pose of an object is
// then, in this order:
//  - its own recorded pose, interpolated by the world's step fraction, if
//    nothing moved it since the last step;
//  - else the interpolated pose of the nearest recorded ancestor carrying its
//    current pose relative to that ancestor (a mesh on a body, a foot on a leg);
//  - else its current pose (moved every frame, or never by a step).
// Moving a recorded object between steps (a teleport) is seen at the next
// step, which starts from the new pose instead of sweeping from the old one.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace tp {

class Transform;

struct Pose {
    Vec3 position;
    Quat rotation;
};

class PoseHistory {
public:
    PoseHistory() = default;
    PoseHistory(const PoseHistory&) = delete;
    PoseHistory& operator=(const PoseHistory&) = delete;
    ~PoseHistory();

    // The pose to draw `t` at this frame (see above).
    Pose drawnPose(const Transform& t) const;
    size_t size() const { return entries_.size(); }

    // Called by the World around every fixed step (changes in between join
    // the history) and after the frame's steps.
    void stepBegin();
    void stepEnd();
    // After the frame's steps: how far the frame lies past the last one; the
    // recorded objects' drawn poses are blended here, once per frame.
    void setFraction(float f);
    // Called by Transform: a change while `inStep` adds it to the history.
    void noticeChange(Transform& t);
    void forget(Transform& t);
    bool inStep() const { return inStep_; }

private:
    struct Entry {
        Transform* transform;
        Pose prev, curr;
        uint64_t version;  // the transform's world version when `curr` was taken
        Pose drawn;        // prev to curr by the frame's fraction
        Vec3 scale;        // world scale when `curr` was taken
    };
    std::vector<Entry> entries_;
    bool inStep_ = false;
};

}  // namespace tp
