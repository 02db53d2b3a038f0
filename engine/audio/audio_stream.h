#pragma once
// Sound made while it plays. A producer writes a clip's frames in order from
// its first; a cursor keeps a short ring of them rendered ahead of one voice's
// play position on a thread of its own, so a long sound never sits whole in
// memory. Frames are counted on the unrolled stream: frame i of the clip's
// k-th pass is k * clipFrames + i (a looping voice reads on across its end,
// where the producer restarts).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tp {

class StreamProducer {
public:
    virtual ~StreamProducer() = default;
    // Writes the next `frames` frames (interleaved) into `out`; fewer only at
    // the clip's end. Returns how many it wrote.
    virtual size_t produce(float* out, size_t frames) = 0;
    // Back to the first frame.
    virtual void restart() = 0;
};

using StreamFactory = std::function<std::unique_ptr<StreamProducer>()>;

class StreamCursor {
public:
    // Starts the feeder at frame `start` with room for `ringFrames` frames ahead.
    StreamCursor(std::unique_ptr<StreamProducer> producer, int channels, size_t clipFrames, uint64_t start,
                 size_t ringFrames);
    ~StreamCursor();
    StreamCursor(const StreamCursor&) = delete;
    StreamCursor& operator=(const StreamCursor&) = delete;

    // Reader side (the mixer, under the device lock).
    // Whether frames [first, last] are rendered. A range the feeder cannot
    // reach from where it is (behind it, or past the ring) moves it there.
    bool want(uint64_t first, uint64_t last);
    const float* frame(uint64_t f) const { return ring_.data() + size_t(f % ringFrames_) * size_t(channels_); }
    // Frames before `upTo` are no longer needed: the feeder may reuse their room.
    void release(uint64_t upTo);
    // Drops the ring and renders on from `f`.
    void seek(uint64_t f);
    // For offline mixing and reading: waits until frames [first, last] are
    // rendered (false after `timeout`). `last - first` must be below the ring.
    bool await(uint64_t first, uint64_t last, std::chrono::milliseconds timeout);
    // Reads `frames` frames from `from` on into `out`, waiting for them:
    // offline use only. False if the producer stalls past `timeout`.
    bool read(uint64_t from, size_t frames, float* out,
              std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

    static constexpr size_t kBlock = 2048;  // frames the feeder renders at a time

private:
    void feed();

    std::unique_ptr<StreamProducer> producer_;
    const int channels_;
    const size_t clipFrames_;
    const size_t ringFrames_;
    std::vector<float> ring_;
    std::atomic<uint64_t> begin_;     // first frame the ring holds
    std::atomic<uint64_t> written_;   // frames [begin_, written_) are ready
    std::atomic<uint64_t> consumed_;  // the reader no longer needs frames before this

    std::mutex mutex_;
    std::condition_variable wake_;   // the feeder: room was released, or a seek or stop
    std::condition_variable ready_;  // offline readers: a block was written
    uint64_t generation_ = 0;  // bumped by every seek, so a block rendered before it is dropped
    uint64_t seekTo_ = 0;
    bool seekPending_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace tp
