#pragma once
// Colours the image it sits on by store platform before its first frame:
// ORLU builds show `hideColor` (opaque black by default), every other store
// `showColor` (opaque white).

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/ui_types.h"

namespace tetrapod {

class HideLoadingImage : public tp::Component {
public:
    tp::UiColor hideColor{0, 0, 0, 1};
    tp::UiColor showColor{1, 1, 1, 1};

    void start() override;
    static void reflect(tp::TypeBuilder<HideLoadingImage>&) {}
};

}  // namespace tetrapod
