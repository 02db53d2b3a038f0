/*
 * Runs a producer on a feeder thread that fills a ring buffer, while a reader on another thread
 * takes frames out by absolute position. The reader asks with want or await, copies, then calls
 * release, which lets the feeder overwrite that room. A seek moves all three positions at once and
 * leaves the feeder to bring the producer to the new place. Positions are atomics, so the reader's
 * usual path takes no lock; the mutex guards seeks, stopping and the publishing of blocks.
 */
#include "engine/audio/audio_stream.h"

#include <algorithm>
#include <chrono>

namespace tp {

// The ring holds at least two blocks (4096 frames), so a whole block can be written while another
// is still being read. A fresh producer already stands at frame 0, so only a nonzero start needs a
// seek.
StreamCursor::StreamCursor(std::unique_ptr<StreamProducer> producer, int channels, size_t clipFrames,
                           uint64_t start, size_t ringFrames)
    : producer_(std::move(producer)),
      channels_(channels),
      clipFrames_(clipFrames),
      ringFrames_(std::max(ringFrames, 2 * kBlock)),
      ring_(ringFrames_ * size_t(channels), 0.0f),
      begin_(start),
      written_(start),
      consumed_(start),
      seekTo_(start),
      seekPending_(start != 0) {
    // Started in the body, once every member that feed() reads has been initialised.
    thread_ = std::thread([this] { feed(); });
}

StreamCursor::~StreamCursor() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool StreamCursor::want(uint64_t first, uint64_t last) {
    uint64_t b = begin_.load(std::memory_order_acquire);
    if (first >= b && last < written_.load(std::memory_order_acquire)) return true;
    // Behind the ring, or beyond what the feeder may render before the reader
    // moves on: start again there.
    if (first < b || last >= consumed_.load(std::memory_order_relaxed) + ringFrames_) seek(first);
    return false;
}

void StreamCursor::release(uint64_t upTo) {
    uint64_t c = consumed_.load(std::memory_order_relaxed);
    if (upTo <= c) return;
    consumed_.store(std::min(upTo, written_.load(std::memory_order_acquire)), std::memory_order_release);
    wake_.notify_one();
}

void StreamCursor::seek(uint64_t f) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Changed under the same lock as the positions, so the feeder cannot publish a block from
        // the old place at the new one.
        ++generation_;
        seekTo_ = f;
        seekPending_ = true;
        begin_.store(f, std::memory_order_release);
        written_.store(f, std::memory_order_release);
        consumed_.store(f, std::memory_order_release);
    }
    wake_.notify_one();
}

bool StreamCursor::await(uint64_t first, uint64_t last, std::chrono::milliseconds timeout) {
    // Called before the lock is taken, because want may call seek, which locks the same mutex.
    if (want(first, last)) return true;
    std::unique_lock<std::mutex> lock(mutex_);
    return ready_.wait_for(lock, timeout, [&] {
        return first >= begin_.load(std::memory_order_acquire) && last < written_.load(std::memory_order_acquire);
    });
}

bool StreamCursor::read(uint64_t from, size_t frames, float* out, std::chrono::milliseconds timeout) {
    const size_t ch = size_t(channels_);
    while (frames > 0) {
        size_t n = std::min(frames, kBlock);
        if (!await(from, from + n - 1, timeout)) return false;
        // Copied frame by frame because the range may wrap round the ring's end.
        for (size_t i = 0; i < n; ++i) std::copy_n(frame(from + i), ch, out + i * ch);
        release(from + n);
        from += n;
        out += n * ch;
        frames -= n;
    }
    return true;
}

void StreamCursor::feed() {
    std::vector<float> block(kBlock * size_t(channels_));
    size_t inClip = 0;  // the producer's position in the clip
    // Renders `frames` frames on, restarting the producer at the clip's end.
    auto produce = [&](float* out, size_t frames) {
        size_t done = 0;
        while (done < frames) {
            size_t want = std::min(frames - done, clipFrames_ - inClip);
            size_t got = want ? producer_->produce(out + done * size_t(channels_), want) : 0;
            // A producer that falls short is padded with silence, so the clip keeps its stated
            // length. With a 3000-frame clip, the second 2048-frame block takes the last 952
            // frames, restarts, and takes 1096 from the beginning.
            std::fill(out + (done + got) * size_t(channels_), out + (done + want) * size_t(channels_), 0.0f);
            done += want;
            inClip += want;
            if (inClip >= clipFrames_) {
                producer_->restart();
                inClip = 0;
            }
        }
    };
    for (;;) {
        uint64_t gen, target = 0;
        bool reset = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Timed, as the reader releases room without taking the lock.
            while (!stop_ && !seekPending_ &&
                   written_.load() + kBlock > consumed_.load(std::memory_order_acquire) + ringFrames_)
                wake_.wait_for(lock, std::chrono::milliseconds(20));
            if (stop_) return;
            if (seekPending_) {
                seekPending_ = false;
                reset = true;
                target = seekTo_;
            }
            gen = generation_;
        }
        if (reset) {
            // Frames before the target are rendered and dropped: a producer
            // only runs forwards from its start.
            producer_->restart();
            inClip = 0;
            // Needs a nonzero clip length, which AudioClip::streamed ensures. For target 100000 in
            // a 48000-frame clip, 4000 frames are skipped, as blocks of 2048 and 1952. The lock is
            // taken after each block so that a stop or newer seek can cut a long skip short.
            for (uint64_t skip = target % clipFrames_; skip > 0;) {
                size_t n = size_t(std::min<uint64_t>(skip, kBlock));
                produce(block.data(), n);
                skip -= n;
                std::lock_guard<std::mutex> lock(mutex_);
                if (stop_) return;
                if (generation_ != gen) break;
            }
            continue;  // re-check for a newer seek before rendering on
        }
        produce(block.data(), kBlock);
        std::lock_guard<std::mutex> lock(mutex_);
        // Rendering ran without the lock. The dropped block has moved the producer on, which does
        // no harm, as the pending seek restarts it.
        if (generation_ != gen) continue;  // a seek came in meanwhile
        uint64_t w = written_.load(std::memory_order_relaxed);
        for (size_t i = 0; i < kBlock; ++i)
            std::copy_n(block.data() + i * size_t(channels_), channels_,
                        ring_.data() + size_t((w + i) % ringFrames_) * size_t(channels_));
        // Stored after the copy with release order, so a reader that sees the new count also sees
        // the samples.
        written_.store(w + kBlock, std::memory_order_release);
        ready_.notify_all();
    }
}

}  // namespace tp
