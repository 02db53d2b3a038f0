#include "game/content/audio/MusicPlayerTemplate.h"

#include "engine/audio/audio_source.h"
#include "game/content/audio/GameClips.h"
#include "game/content/audio/MusicLoader.h"
#include "game/menu/BGMControl.h"

namespace tetrapod {

BGMControl* buildMusicPlayer(tp::GameObject& root, std::vector<std::shared_ptr<const tp::AudioClip>> bgms,
                             std::vector<std::shared_ptr<const tp::AudioClip>> sounds) {
    // The music player comes first: the controller takes the object's first
    // sound player as its music source.
    root.addComponent<tp::AudioSource>();
    auto* bgm = root.addComponent<BGMControl>();
    bgm->BGMs = std::move(bgms);
    bgm->sounds = std::move(sounds);
    return bgm;
}

tp::GameObject* spawnMusicPlayer(tp::World& world, std::vector<std::shared_ptr<const tp::AudioClip>> bgms,
                                 std::vector<std::shared_ptr<const tp::AudioClip>> sounds) {
    // The callback holds the lists by reference and empties them, so it has to run once, before
    // instantiate() returns.
    return world.instantiate(
        [&](tp::GameObject& root) { buildMusicPlayer(root, std::move(bgms), std::move(sounds)); }, "BGMControl");
}

tp::GameObject* spawnMusicPlayer(tp::World& world) {
    // Tracks this process has not rendered yet come later, from the loader:
    // no scene waits for the music.
    std::vector<tp::ClipPtr> tracks;
    bool missing = false;
    for (int i = 0; i < GameClips::musicTrackCount(); ++i) {
        tracks.push_back(GameClips::renderedMusicTrack(i));
        missing = missing || !tracks.back();
    }
    return world.instantiate(
        [&](tp::GameObject& root) {
            buildMusicPlayer(root, std::move(tracks), GameClips::effects());
            if (missing) root.addComponent<MusicLoader>();
        },
        "BGMControl");
}

}  // namespace tetrapod
