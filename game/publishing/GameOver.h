#pragma once
// A game-over panel's hook: each time its object is shown it asks the ad
// facade for an interstitial (a native ad on TANVEY).

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace tetrapod {

class GameOver : public tp::Component {
public:
    void onEnable() override;
    static void reflect(tp::TypeBuilder<GameOver>&) {}
};

}  // namespace tetrapod
