#pragma once
// Removes its object `time` seconds of scaled time after its first frame
// (popups and banners that go by themselves).

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace tetrapod {

class SelfDestroy : public tp::Component {
public:
    float time = 1;  // scene: seconds

    void start() override;
    static void reflect(tp::TypeBuilder<SelfDestroy>& t);
};

}  // namespace tetrapod
