/*
 * Builds immutable clips by two routes and turns bad input into a null result with a reason. Ogg
 * data goes from loadOgg through decodeOgg to fromSamples, where the final checks on rate, length
 * and sample values are made. A streamed clip holds no samples, only a factory and a frame count,
 * and each openStream call makes a fresh producer with its own cursor.
 */
#include "engine/audio/audio_clip.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "engine/core/file_io.h"

namespace tp {

namespace {
// The error pointer may be null, in which case the reason is dropped and null alone signals the
// failure.
std::shared_ptr<const AudioClip> fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
}
}  // namespace

std::shared_ptr<const AudioClip> AudioClip::fromSamples(std::string name, std::vector<float> samples, int channels,
                                                        int sampleRate, std::string* error) {
    if (channels != 1 && channels != 2)
        return fail(error, "clip '" + name + "': " + std::to_string(channels) + " channels (1 or 2 supported)");
    if (sampleRate != 48000 && sampleRate != 44100)
        return fail(error, "clip '" + name + "': sample rate " + std::to_string(sampleRate) +
                               " (48000 or 44100 supported)");
    // Relies on the channel check above, which rules out a division by zero. Five samples in
    // stereo are refused, as the last frame would lack its right channel.
    if (samples.size() % size_t(channels) != 0)
        return fail(error, "clip '" + name + "': sample count is not a whole number of frames");
    for (float s : samples)
        if (!std::isfinite(s)) return fail(error, "clip '" + name + "': non-finite sample");
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), channels, sampleRate);
}

std::shared_ptr<const AudioClip> AudioClip::streamed(std::string name, int channels, int sampleRate, size_t frames,
                                                     StreamFactory make, std::string* error) {
    if (channels != 1 && channels != 2)
        return fail(error, "clip '" + name + "': " + std::to_string(channels) + " channels (1 or 2 supported)");
    if (sampleRate != 48000 && sampleRate != 44100)
        return fail(error, "clip '" + name + "': sample rate " + std::to_string(sampleRate) +
                               " (48000 or 44100 supported)");
    if (frames == 0 || !make) return fail(error, "clip '" + name + "': a stream needs frames and a producer");
    // Made non-const so the two stream fields can be filled in; it becomes const on return.
    // Setting make_ is what makes frames() answer from streamFrames_ instead of the empty sample
    // vector.
    auto clip = std::make_shared<AudioClip>(std::move(name), std::vector<float>(), channels, sampleRate);
    clip->make_ = std::move(make);
    clip->streamFrames_ = frames;
    return clip;
}

std::unique_ptr<StreamCursor> AudioClip::openStream(uint64_t startFrame) const {
    if (!make_) return nullptr;
    auto producer = make_();
    if (!producer) return nullptr;
    // The ring is sized in frames at the clip's own rate: 1.5 s is 72000 frames at 48000 Hz and
    // 66150 at 44100 Hz.
    return std::make_unique<StreamCursor>(std::move(producer), channels_, streamFrames_, startFrame,
                                          size_t(kAheadSeconds * sampleRate_));
}

std::shared_ptr<const AudioClip> AudioClip::decodeOgg(std::string name, std::string_view bytes, std::string* error) {
    // The decoder takes its length as an int, so larger input is refused before the cast can
    // overflow.
    if (bytes.empty() || bytes.size() > size_t(std::numeric_limits<int>::max()))
        return fail(error, "clip '" + name + "': no Ogg Vorbis data");
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                                          &channels, &rate, &pcm);
    if (frames < 0 || !pcm) {
        std::free(pcm);
        return fail(error, "clip '" + name + "': not a readable Ogg Vorbis stream");
    }
    if (channels != 1 && channels != 2) {
        std::free(pcm);
        return fail(error, "clip '" + name + "': " + std::to_string(channels) + " channels (1 or 2 supported)");
    }
    std::vector<float> samples(size_t(frames) * size_t(channels));
    // Maps 16-bit values to [-1, 1): -32768 becomes -1.0 and 16384 becomes 0.5.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(pcm[i]) / 32768.0f;
    std::free(pcm);
    return fromSamples(std::move(name), std::move(samples), channels, rate, error);
}

std::shared_ptr<const AudioClip> AudioClip::loadOgg(const std::string& path, std::string* error) {
    auto bytes = readFile(path);
    if (!bytes) return fail(error, "cannot read " + path);
    std::string name = path;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    // Only the last extension goes, so "sfx/door.open.ogg" is named "door.open". A leading dot is
    // kept, which stops ".ogg" from ending up with an empty name.
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    return decodeOgg(std::move(name), *bytes, error);
}

}  // namespace tp
