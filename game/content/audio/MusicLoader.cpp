/*
 * Prepares the music tracks that the neighbouring BGMControl lacks without blocking the game.
 * start lists the empty slots in waiting_ and launches one worker, which leaves each finished clip
 * in Shared; update picks them up, stores them in GameClips and in BGMs, and tells BGMControl.
 * Only Shared crosses threads, with its clips guarded by its mutex.
 */
#include "game/content/audio/MusicLoader.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "game/content/audio/GameClips.h"
#include "game/content/audio/MusicComposer.h"
#include "game/menu/BGMControl.h"

namespace tetrapod {

MusicLoader::~MusicLoader() { stop(); }

void MusicLoader::start() {
    auto* bgm = gameObject().getComponent<BGMControl>();
    if (!bgm) return;
    // Sized before the worker starts, so the vector does not reallocate while both threads use it.
    shared_->done.resize(bgm->BGMs.size());
    for (size_t i = 0; i < bgm->BGMs.size(); ++i)
        if (!bgm->BGMs[i]) waiting_.push_back(int(i));
    if (waiting_.empty()) return;
    // One track at a time on one thread, the one the player will start with
    // first: music plays one track at a time, so nothing is gained by
    // preparing them side by side.
    std::vector<int> order = waiting_;
    auto wanted = std::find(order.begin(), order.end(), bgm->nextmusic);
    // Moves the wanted track to the front and keeps the rest in order: 0 1 2 3 with nextmusic 2
    // becomes 2 0 1 3.
    if (wanted != order.end()) std::rotate(order.begin(), wanted, wanted + 1);
    std::shared_ptr<Shared> shared = shared_;
    threads_.emplace_back([shared, order] {
        for (int i : order) {
            if (shared->cancel) return;
            tp::ClipPtr clip = MusicComposer::stream(i, &shared->cancel);
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->done[size_t(i)] = std::move(clip);
        }
    });
}

void MusicLoader::update() {
    if (waiting_.empty()) return;
    auto* bgm = gameObject().getComponent<BGMControl>();
    std::vector<int> arrived;
    {
        // Indices are gathered first because the loop below erases from waiting_, and so that
        // trackArrived runs without the lock.
        std::lock_guard<std::mutex> lock(shared_->mutex);
        for (int i : waiting_)
            if (shared_->done[size_t(i)]) arrived.push_back(i);
    }
    for (int i : arrived) {
        tp::ClipPtr clip;
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            clip = shared_->done[size_t(i)];
        }
        GameClips::keepMusicTrack(i, clip);
        waiting_.erase(std::find(waiting_.begin(), waiting_.end(), i));
        if (!bgm || size_t(i) >= bgm->BGMs.size()) continue;
        bgm->BGMs[size_t(i)] = clip;
        bgm->trackArrived(i);
    }
}

int MusicLoader::pending() const { return int(waiting_.size()); }

void MusicLoader::stop() {
    // Set before joining, so the worker gives up early instead of finishing the remaining tracks.
    // A std::thread destroyed while joinable would end the program.
    shared_->cancel = true;
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

void MusicLoader::reflect(tp::TypeBuilder<MusicLoader>& t) {
    t.name("MusicLoader").property<int>("pending", [](const MusicLoader& l) { return l.pending(); }, nullptr);
}

}  // namespace tetrapod
