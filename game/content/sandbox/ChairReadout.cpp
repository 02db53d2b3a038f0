#include "game/content/sandbox/ChairReadout.h"

#include <cmath>
#include <cstdio>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"

namespace tetrapod {

namespace {
float overGround(tp::Vec3 a, tp::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
}  // namespace

void ChairReadout::awake() { text_ = gameObject().getComponent<tp::Text>(); }

void ChairReadout::fixedUpdate() {
    tp::GameObject* seat = chair_.seat(world());
    if (!seat) {
        seat_.reset();
        speed_ = 0;
        return;
    }
    const tp::Vec3 now = seat->transform().position();
    if (seat_ != seat) {
        // A new chair: its first pose is a spawn, not a motion.
        seat_ = seat;
        speed_ = 0;
    } else {
        const float dt = tp::Time::fixedDeltaTime();
        const float raw = overGround(now, last_) / dt;
        speed_ += (raw - speed_) * (1 - std::exp(-dt / kSmoothing));
    }
    last_ = now;
    distance_ = overGround(now, start);
}

void ChairReadout::update() {
    tp::Text* text = text_.get();
    if (!text) return;
    char line[64];
    std::snprintf(line, sizeof line, "Speed %.1f m/s    From start %.1f m", double(speed_), double(distance_));
    // Replaced only when the shown digits change, so the quads stay cached in between.
    if (text->text() != line) text->setText(line);
}

void ChairReadout::reflect(tp::TypeBuilder<ChairReadout>& t) {
    t.name("ChairReadout").field("speed", &ChairReadout::speed_).field("distance", &ChairReadout::distance_);
}

}  // namespace tetrapod
