#pragma once
// Turns the main menu's display stand slowly about the vertical, on real
// time, so the chair on it shows every side.

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace tetrapod {

class DisplayStand : public tp::Component {
public:
    float degreesPerSecond = 12;
    float angle = 0;

    void update() override;
    static void reflect(tp::TypeBuilder<DisplayStand>& t) {
        t.name("DisplayStand").field("degreesPerSecond", &DisplayStand::degreesPerSecond).field("angle", &DisplayStand::angle);
    }
};

}  // namespace tetrapod
