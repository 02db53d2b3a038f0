#pragma once
// Prepares the music tracks the process does not have yet on a background
// thread, one after another, so that no scene waits for them: each track is a
// streamed clip (rendered while it plays) once one pass has found its level
// and tail. Each finished track goes into the music player's BGMs on the main
// thread (in `update`) and starts at once if the player is waiting for it.
// Destroying the loader (its world ending) stops the passes within a few
// thousand samples and joins them.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace tetrapod {

class MusicLoader : public tp::Component {
public:
    ~MusicLoader() override;

    // Starts rendering every track whose BGMs entry on this object's player is empty.
    void start() override;
    void update() override;
    void onDestroy() override { stop(); }

    // Tracks still rendering.
    int pending() const;
    static void reflect(tp::TypeBuilder<MusicLoader>& t);

private:
    struct Shared {
        std::mutex mutex;
        std::vector<tp::ClipPtr> done;  // by track; filled by the render threads
        std::atomic<bool> cancel{false};
    };
    void stop();

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::vector<std::thread> threads_;
    std::vector<int> waiting_;  // tracks not handed over yet
};

}  // namespace tetrapod
