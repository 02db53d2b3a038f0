#pragma once
// Makes every pair of its colliders ignore each other (parts of one prop that
// overlap by design), then removes itself.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/physics/colliders.h"

namespace tetrapod {

class ColliderIgnorer : public tp::Component {
public:
    std::vector<tp::Ref<tp::Collider>> Colliders;  // scene

    void start() override;
};

}  // namespace tetrapod
