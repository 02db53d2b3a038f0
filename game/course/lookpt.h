#pragma once
// A smoothed look point: floats `high` above the average of its four
// `bottom` points, closing 1 % of the gap to the current average per frame.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"

namespace tetrapod {

class lookpt : public tp::Component {
public:
    std::vector<tp::Ref<tp::GameObject>> bottom;  // scene: four points to follow
    float high = 0;       // scene: height above the average
    bool turnon = false;  // scene: hold the fixed pitch `x` and roll `z`
    float x = 0, z = 0;   // scene: degrees
    tp::Vec3 tempbottom;  // the smoothed average

    // The current average of the points (sum x 0.25 for four); false when
    // none of them is left.
    bool average(tp::Vec3& out);

    void start() override;
    void update() override;
    static void reflect(tp::TypeBuilder<lookpt>& t);

private:
    bool warned_ = false;
};

}  // namespace tetrapod
