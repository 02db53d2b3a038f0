#pragma once
// A line to cross (a Line piece of the level row): when the current chair's
// seat passes over it along its local +z, within its width, the scene shows
// "<label> crossed in 00:07.340" for a few seconds and the event stream gets
// {"event":"line_crossed","line":...,"chair":type,"seconds":...,"time":...}.
// The time runs from the chair's first leg move (from its spawn if it never
// moved); each chair crosses once, so a reset starts the challenge over.

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "game/content/sandbox/Sandbox.h"

namespace tp {
class GameObject;
class Text;
}  // namespace tp

namespace tetrapod {

class LineCrossing : public tp::Component {
public:
    static constexpr float kMessageSeconds = 4;

    float width = 1;               // across, metres (the piece's size x)
    std::string label = "Line";    // named in the message
    tp::Ref<tp::Text> message;     // where the message shows (its parent, the backing, shown
                                   // with it); empty: event only

    void fixedUpdate() override;
    void update() override;

    // Seconds of the last crossing; negative before one.
    double lastSeconds() const { return lastSeconds_; }
    int crossings() const { return crossings_; }

    // Minutes (at least two digits), seconds and milliseconds, each rounded
    // down: "00:07.340".
    static std::string timeText(double seconds);

    static void reflect(tp::TypeBuilder<LineCrossing>& t);

private:
    SandboxChair chair_;
    tp::Ref<tp::GameObject> seat_;
    int64_t steps_ = 0;      // fixed steps since the chair spawned, or since its first move
    bool moved_ = false;
    bool crossed_ = false;
    float lastSide_ = 0;     // the seat's local z at the previous step
    double lastSeconds_ = -1;
    int crossings_ = 0;
    float messageLeft_ = 0;  // seconds the message stays up
};

}  // namespace tetrapod
