#include "game/course/lookpt.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tetrapod {

bool lookpt::average(tp::Vec3& out) {
    tp::Vec3 sum;
    int live = 0;
    for (auto& p : bottom)
        if (tp::GameObject* o = p.get()) {
            sum = sum + o->world().poses().drawnPose(o->transform()).position;  // as drawn
            ++live;
        }
    if ((live != 4 || bottom.size() != 4) && !warned_) {
        warned_ = true;
        tp::Log::warning("lookpt on '" + gameObject().name() + "': expects four points, has " +
                         std::to_string(live) + " of " + std::to_string(bottom.size()));
    }
    if (live == 0) return false;
    // With the four expected points this is sum x 0.25; with some missing it
    // stays the mean of those left rather than drifting towards the origin.
    out = sum * (1.0f / float(live));
    return true;
}

void lookpt::start() {
    tp::Vec3 a;
    if (average(a)) tempbottom = a;
    else tempbottom = transform().position() - tp::Vec3{0, high, 0};
}

void lookpt::update() {
    if (turnon) transform().setEulerAngles({x, transform().eulerAngles().y, z});
    tp::Vec3 a;
    if (average(a)) tempbottom = (a + tempbottom * 99.0f) / 100.0f;
    transform().setPosition(tempbottom + tp::Vec3::up() * high);
}

void lookpt::reflect(tp::TypeBuilder<lookpt>& t) {
    t.name("lookpt")
        .field("high", &lookpt::high)
        .field("turnon", &lookpt::turnon)
        .field("x", &lookpt::x)
        .field("z", &lookpt::z)
        .field("tempbottom", &lookpt::tempbottom);
}

}  // namespace tetrapod
