#pragma once
// Plays simple keyframed clips on a widget object: anchored position, scale,
// colour (of the object's Graphic) and alpha (of its CanvasGroup, added when
// missing). Banners pop in with it and hide or remove themselves at the end.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_types.h"

namespace tp {

enum class AnimProperty { Position, Scale, Color, Alpha };

struct AnimKey {
    float time = 0;
    float v[4] = {0, 0, 0, 0};  // x,y (position, scale), r,g,b,a (colour) or alpha in v[0]
};

struct AnimTrack {
    AnimProperty property = AnimProperty::Position;
    std::vector<AnimKey> keys;  // by time; linear in between, held past the ends
};

enum class AnimEnd { Stay, Hide, Destroy, Loop };

struct AnimClip {
    std::string name;
    std::vector<AnimTrack> tracks;
    AnimEnd end = AnimEnd::Stay;
    float length() const;

    // Builders for the common tracks.
    AnimClip& position(std::vector<std::pair<float, UiVec2>> keys);
    AnimClip& scale(std::vector<std::pair<float, UiVec2>> keys);
    AnimClip& color(std::vector<std::pair<float, UiColor>> keys);
    AnimClip& alpha(std::vector<std::pair<float, float>> keys);
};

class AnimationPlayer : public Component {
public:
    std::vector<AnimClip> clips;
    bool playOnStart = true;      // plays clip 0 before the first frame
    bool unscaledTime = false;    // true: runs while the game is paused
    float speed = 1;

    bool play(const std::string& name);  // false for an unknown clip
    void playIndex(size_t i);
    void stop();
    bool isPlaying() const { return playing_ >= 0; }
    float time() const { return time_; }

    UiEvent<> onFinished;

    void start() override;
    void update() override;
    static void reflect(TypeBuilder<AnimationPlayer>& t);

private:
    void apply();
    int playing_ = -1;
    float time_ = 0;
};

}  // namespace tp
