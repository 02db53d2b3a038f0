#pragma once
// The Sandbox's read-out: the seat's speed over the ground (horizontal, in
// m/s, smoothed over a few tenths of a second so a trotting gait reads as one
// pace) and its distance from the start. Sampled every fixed step, where the
// seat moves; a new chair (a reset or `chair N`) starts from zero.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "game/content/sandbox/Sandbox.h"

namespace tp {
class GameObject;
class Text;
}  // namespace tp

namespace tetrapod {

class ChairReadout : public tp::Component {
public:
    static constexpr float kSmoothing = 0.4f;  // seconds: the time constant of the speed filter

    tp::Vec3 start{};  // the level's start, where distance counts from

    void awake() override;
    void fixedUpdate() override;
    void update() override;

    float speed() const { return speed_; }
    float distance() const { return distance_; }

    static void reflect(tp::TypeBuilder<ChairReadout>& t);

private:
    tp::Ref<tp::Text> text_;
    SandboxChair chair_;
    tp::Ref<tp::GameObject> seat_;
    tp::Vec3 last_{};
    float speed_ = 0, distance_ = 0;
};

}  // namespace tetrapod
