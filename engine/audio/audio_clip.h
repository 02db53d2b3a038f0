#pragma once
// A sound: float samples, mono or stereo (interleaved), at 48 kHz or 44.1 kHz,
// either held in memory or streamed (made by a producer while it plays, see
// audio_stream.h). Clips are immutable once made and shared between the sound
// players that play them (std::shared_ptr<const AudioClip>).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_stream.h"

namespace tp {

class AudioClip {
public:
    // Makes a clip from interleaved samples. Fails (null, with `error` set) for
    // a channel count other than 1 or 2, a rate other than 48000 or 44100, a
    // sample count that is not a whole number of frames, or a non-finite sample.
    static std::shared_ptr<const AudioClip> fromSamples(std::string name, std::vector<float> samples,
                                                        int channels, int sampleRate,
                                                        std::string* error = nullptr);
    // Decodes an Ogg Vorbis file held in memory, or read from `path`.
    static std::shared_ptr<const AudioClip> decodeOgg(std::string name, std::string_view bytes,
                                                      std::string* error = nullptr);
    static std::shared_ptr<const AudioClip> loadOgg(const std::string& path, std::string* error = nullptr);
    // A clip of `frames` frames whose samples `make`'s producers render while
    // it plays (each voice opens its own). Fails for the channel counts and
    // rates fromSamples refuses, for no frames or for no factory.
    static std::shared_ptr<const AudioClip> streamed(std::string name, int channels, int sampleRate, size_t frames,
                                                     StreamFactory make, std::string* error = nullptr);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    size_t frames() const { return make_ ? streamFrames_ : samples_.size() / size_t(channels_); }
    // Length in seconds.
    float length() const { return float(double(frames()) / sampleRate_); }
    // The samples in memory (none for a streamed clip).
    const std::vector<float>& samples() const { return samples_; }
    bool streamed() const { return bool(make_); }
    // A new reader of a streamed clip, rendering ahead from `startFrame`, or
    // null for a clip in memory.
    std::unique_ptr<StreamCursor> openStream(uint64_t startFrame) const;
    // Sample of channel `ch` at frame `i` (mono clips answer any channel; in-memory clips only).
    float sample(size_t frame, int ch) const {
        return samples_[frame * size_t(channels_) + size_t(channels_ == 2 ? ch : 0)];
    }

    AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate)
        : name_(std::move(name)), samples_(std::move(samples)), channels_(channels), sampleRate_(sampleRate) {}

private:
    static constexpr double kAheadSeconds = 1.5;  // how far a stream's ring reaches past the play position
    StreamFactory make_;
    size_t streamFrames_ = 0;
    std::string name_;
    std::vector<float> samples_;
    int channels_;
    int sampleRate_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace tp
