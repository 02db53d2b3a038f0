#pragma once
// Knocks when the part hits something, louder the faster the part moves. One
// impact sounds once: after each sound the part stays quiet for 0.1 s. The
// sound players it creates are removed one by one as they finish.

#include <memory>

#include "engine/audio/one_shot_players.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"

namespace tp {
class AudioClip;
}  // namespace tp

namespace tetrapod {

class ImpactSound : public tp::Component {
public:
    bool isbottom = false;                           // scene: the part may sound now
    std::shared_ptr<const tp::AudioClip> clip;       // scene: the impact sound
    // The knocks still sounding; each is removed 0.05 s (scaled) after its clip ends.
    tp::OneShotPlayers audioSources{{0.05f, tp::TimeKind::Scaled, "checkendedSource"}};

    // Speed (m/s) at which the sound reaches the full sound volume.
    virtual float fullVolumeSpeed() const { return 0.8f; }
    // Volume of an impact at `speed` with the record's sound volume (0 to 100).
    static float impactVolume(float speed, float fullSpeed, float soundvolume);

    void onContactBegin(const tp::Contact& c) override;
    void playsound(float force);
    void checkendedSource();
    void doublecancel() { isbottom = true; }

    // Number of sound players created so far (for checks and the console).
    int soundsPlayed() const { return played_; }

    // Reflects the common fields and calls on a derived component type.
    template <class T>
    static void reflectImpact(tp::TypeBuilder<T>& t) {
        t.template property<bool>("isbottom", [](const T& s) { return s.isbottom; },
                                  [](T& s, bool v) { s.isbottom = v; })
            .template property<int>("soundsPlayed", [](const T& s) { return s.soundsPlayed(); }, nullptr)
            .method("playsound", static_cast<void (T::*)(float)>(&ImpactSound::playsound))
            .method("checkendedSource", static_cast<void (T::*)()>(&ImpactSound::checkendedSource))
            .method("doublecancel", static_cast<void (T::*)()>(&ImpactSound::doublecancel));
    }

private:
    int played_ = 0;
};

}  // namespace tetrapod
