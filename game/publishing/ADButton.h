#pragma once
// A reward-ad unlock overlay over something locked (the main menu's locked
// level buttons). A tap offers a rewarded video; once it is granted the key
// is stored as unlocked (1 in the preference store) and the overlay hides
// itself in every later frame. While it is shown, the widget it covers takes
// no presses or selection, so keys and gamepads cannot reach past it either.

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace tetrapod {

// Where an overlay's key comes from.
enum class AdKeyType { Guid = 0, ParentName = 1, Input = 2 };

class ADButton : public tp::Component {
public:
    static constexpr const char* kOfferText = "观看视频解锁";

    std::string key;                       // scene value for Input; set on creation otherwise
    AdKeyType adKeyType = AdKeyType::ParentName;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    void UnlockRewardAD();

    // A random GUID text (a different one on every run).
    static std::string newGuid();

    static void reflect(tp::TypeBuilder<ADButton>& t);
};

}  // namespace tetrapod
