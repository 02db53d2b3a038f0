#pragma once
// The shown course level's mood: when the level controller shows another
// level, its row's sky, fog, ambient light and sun take over the scene's.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/render/light.h"

namespace tetrapod {

struct LevelRow;

class CourseLook : public tp::Component {
public:
    std::vector<const LevelRow*> rows;  // scene: the course's rows by level number
    tp::Ref<tp::Light> sun;             // scene: the scene's one sun

    void update() override;
    // The level whose look is in place (-1 before the first).
    int shown() const { return shown_; }

private:
    int shown_ = -1;
};

}  // namespace tetrapod
