/*
 * Advances one keyframed clip at a time and writes its sampled values onto the widget. Playback
 * state is just playing_, the clip index or -1 for idle, and time_, in seconds. Starting a clip
 * resets time_ and applies the first pose at once; after that, each update moves time_, applies
 * the pose, then loops or finishes. The sampling relies on keys being in rising time order, which
 * nothing here sorts or checks.
 */
#include "engine/ui/animation_player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace tp {

float AnimClip::length() const {
    float l = 0;
    // Only the last key of each track is read, so unsorted keys would give a wrong length. A clip
    // without keys has length 0.
    for (auto& t : tracks)
        if (!t.keys.empty()) l = std::max(l, t.keys.back().time);
    return l;
}

// Each call appends a track with the keys in the order given. Of two position tracks in one clip,
// the later non-empty one wins, as apply() writes in track order.
AnimClip& AnimClip::position(std::vector<std::pair<float, UiVec2>> keys) {
    AnimTrack t{AnimProperty::Position, {}};
    for (auto& [time, v] : keys) t.keys.push_back({time, {v.x, v.y, 0, 0}});
    tracks.push_back(std::move(t));
    return *this;
}
AnimClip& AnimClip::scale(std::vector<std::pair<float, UiVec2>> keys) {
    AnimTrack t{AnimProperty::Scale, {}};
    for (auto& [time, v] : keys) t.keys.push_back({time, {v.x, v.y, 0, 0}});
    tracks.push_back(std::move(t));
    return *this;
}
AnimClip& AnimClip::color(std::vector<std::pair<float, UiColor>> keys) {
    AnimTrack t{AnimProperty::Color, {}};
    for (auto& [time, c] : keys) t.keys.push_back({time, {c.r, c.g, c.b, c.a}});
    tracks.push_back(std::move(t));
    return *this;
}
AnimClip& AnimClip::alpha(std::vector<std::pair<float, float>> keys) {
    AnimTrack t{AnimProperty::Alpha, {}};
    for (auto& [time, a] : keys) t.keys.push_back({time, {a, 0, 0, 0}});
    tracks.push_back(std::move(t));
    return *this;
}

bool AnimationPlayer::play(const std::string& name) {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) {
            playIndex(i);
            return true;
        }
    return false;
}

void AnimationPlayer::playIndex(size_t i) {
    // A bad index leaves the running clip untouched.
    if (i >= clips.size()) return;
    playing_ = int(i);
    time_ = 0;
    apply();
}

void AnimationPlayer::stop() { playing_ = -1; }

void AnimationPlayer::start() {
    // A clip already begun before start() is kept rather than replaced by clip 0.
    if (playOnStart && !clips.empty() && playing_ < 0) playIndex(0);
}

void AnimationPlayer::update() {
    if (playing_ < 0) return;
    const AnimClip& clip = clips[size_t(playing_)];
    float dt = unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    time_ += dt * speed;
    float len = clip.length();
    // With length 2, a time of 2.3 wraps to 0.3, and -0.5 under negative speed wraps to 1.5.
    // Length 0 is kept out because fmod by zero gives NaN.
    if (clip.end == AnimEnd::Loop && len > 0) {
        time_ = std::fmod(time_, len);
        if (time_ < 0) time_ += len;
        apply();
        return;
    }
    apply();
    if (time_ < len) return;
    // The end mode is copied and playing_ cleared before the handlers run, so a handler can edit
    // clips or start another one.
    AnimEnd end = clip.end;
    playing_ = -1;
    onFinished.invoke();
    if (end == AnimEnd::Hide) gameObject().setActive(false);
    else if (end == AnimEnd::Destroy) gameObject().world().destroy(&gameObject());
}

void AnimationPlayer::apply() {
    if (playing_ < 0) return;
    const AnimClip& clip = clips[size_t(playing_)];
    for (const AnimTrack& t : clip.tracks) {
        if (t.keys.empty()) continue;
        float v[4];
        // Finds the first key later than time_. When two keys share a time, the later one is in
        // force from that moment, which makes a jump.
        auto it = std::upper_bound(t.keys.begin(), t.keys.end(), time_,
                                   [](float x, const AnimKey& k) { return x < k.time; });
        if (it == t.keys.begin()) {
            std::copy(std::begin(it->v), std::end(it->v), v);
        } else if (it == t.keys.end()) {
            std::copy(std::begin(t.keys.back().v), std::end(t.keys.back().v), v);
        } else {
            const AnimKey& a = *(it - 1);
            const AnimKey& b = *it;
            // Keys at 1 s and 3 s with values 10 and 20 give f = 0.25 and 12.5 at 1.5 s.
            float f = b.time > a.time ? (time_ - a.time) / (b.time - a.time) : 1;
            for (int k = 0; k < 4; ++k) v[k] = a.v[k] + (b.v[k] - a.v[k]) * f;
        }
        switch (t.property) {
            case AnimProperty::Position: rectOf(gameObject()).anchoredPosition = {v[0], v[1]}; break;
            case AnimProperty::Scale: {
                Vec3 s = transform().localScale();
                transform().setLocalScale({v[0], v[1], s.z});
                break;
            }
            case AnimProperty::Color:
                if (auto* g = gameObject().getComponent<Graphic>()) g->color = {v[0], v[1], v[2], v[3]};
                break;
            case AnimProperty::Alpha: {
                auto* cg = gameObject().getComponent<CanvasGroup>();
                if (!cg) cg = gameObject().addComponent<CanvasGroup>();
                cg->alpha = v[0];
                break;
            }
        }
    }
}

void AnimationPlayer::reflect(TypeBuilder<AnimationPlayer>& t) {
    t.field("speed", &AnimationPlayer::speed)
        .field("unscaledTime", &AnimationPlayer::unscaledTime)
        .method("play", &AnimationPlayer::play)
        .method("stop", &AnimationPlayer::stop)
        .property<bool>("isPlaying", [](const AnimationPlayer& a) { return a.isPlaying(); }, nullptr);
}

}  // namespace tp
