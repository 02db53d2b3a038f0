/*
 * Watches in fixedUpdate() which side of the line the seat is on and times the crossing by
 * counting fixed steps, so the result does not hang on the frame rate. update() only takes the
 * message down again. The state starts over when the seat object changes, which is how a respawned
 * chair is noticed.
 */
#include "game/content/sandbox/LineCrossing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/chair/MC_Control.h"

namespace tetrapod {

void LineCrossing::fixedUpdate() {
    tp::GameObject* seat = chair_.seat(world());
    if (!seat) {
        seat_.reset();
        return;
    }
    const tp::Transform& line = gameObject().transform();
    // The offset is turned into the line's axes but not scaled, so local.x can be compared with
    // `width` directly.
    const tp::Vec3 local = line.rotation().inverse() * (seat->transform().position() - line.position());
    if (seat_ != seat) {
        seat_ = seat;
        steps_ = 0;
        moved_ = crossed_ = false;
        // Taking the present side as the previous one keeps a chair that appears beyond the line
        // from counting as a crossing.
        lastSide_ = local.z;
        return;
    }
    const MC_Control* control = chair_.controller(world());
    if (!moved_ && control) {
        for (int32_t stack : control->legsStage) moved_ = moved_ || stack != 0;
        if (moved_) steps_ = 0;  // the clock starts with the first move
    }
    ++steps_;
    // A step from -0.02 to 0 counts and one from 0 to 0.03 does not, so a stop on the line is not
    // counted twice. With a width of 1, x may be up to 0.5 to either side.
    const bool over = lastSide_ < 0 && local.z >= 0 && std::abs(local.x) <= width / 2;
    lastSide_ = local.z;
    if (!over || crossed_) return;
    crossed_ = true;
    ++crossings_;
    lastSeconds_ = double(steps_) * double(tp::Time::fixedDeltaTime());
    const std::string time = timeText(lastSeconds_);
    tp::EventStream::emit("line_crossed", {{"line", gameObject().name()},
                                           {"chair", control ? control->ChairID : -1},
                                           {"seconds", lastSeconds_},
                                           {"text", time}});
    if (tp::Text* text = message.get()) {
        text->setText(label + " crossed in " + time);
        if (tp::GameObject* backing = text->gameObject().parent()) backing->setActive(true);
        messageLeft_ = kMessageSeconds;
    }
}

void LineCrossing::update() {
    if (messageLeft_ <= 0) return;
    messageLeft_ -= tp::Time::deltaTime();
    if (messageLeft_ > 0) return;
    if (tp::Text* text = message.get()) {
        text->setText("");
        if (tp::GameObject* backing = text->gameObject().parent()) backing->setActive(false);
    }
}

std::string LineCrossing::timeText(double seconds) {
    // A hundredth of a millisecond of slack: a count of 0.02 s steps in floats
    // lands a hair below the whole millisecond it means.
    const auto ms = static_cast<long long>(std::floor(std::max(0.0, seconds) * 1000 + 0.01));
    char out[32];
    // 7340 ms gives 0 minutes, 7 seconds and 340 ms. Minutes do not wrap into hours: 6000000 ms
    // reads "100:00.000".
    std::snprintf(out, sizeof out, "%02lld:%02lld.%03lld", ms / 60000, ms / 1000 % 60, ms % 1000);
    return out;
}

void LineCrossing::reflect(tp::TypeBuilder<LineCrossing>& t) {
    t.name("LineCrossing").field("crossings", &LineCrossing::crossings_).field("seconds", &LineCrossing::lastSeconds_);
}

}  // namespace tetrapod
