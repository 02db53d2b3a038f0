#pragma once
// Keeps one remembered selection for the menu on its object, every frame
// while that object is active: a lost selection (a click on empty space) is
// put back, and every change of selection plays "low".

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"

namespace tetrapod {

class MenuSelection : public tp::Component {
public:
    tp::Ref<tp::GameObject> theselected;  // the selection remembered from the last frame

    void update() override;
    static void reflect(tp::TypeBuilder<MenuSelection>& t) { t.name("MenuSelection"); }
};

}  // namespace tetrapod
