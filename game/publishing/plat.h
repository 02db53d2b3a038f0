#pragma once
// Keeps its object for TANVEY builds only: on every other store it hides the
// object before its first frame.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"

namespace tp {
class GameObject;
}

namespace tetrapod {

class plat : public tp::Component {
public:
    tp::Ref<tp::GameObject> self;  // the object it sits on

    void awake() override;
    void start() override;
    static void reflect(tp::TypeBuilder<plat>&) {}
};

}  // namespace tetrapod
