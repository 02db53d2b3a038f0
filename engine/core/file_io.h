#pragma once
// File helpers. Writes go to a temporary file in the same folder, are flushed
// to disk and then renamed over the target, so a crash mid-write leaves the
// previous content readable.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tp {

// The whole content of a file, read-only and never copied: mapped into memory
// where the platform allows it (pages load on first touch and are shared with
// the page cache, so a large file costs only what is read of it), otherwise read
// once into one buffer. Holders share it; the bytes stay valid while any holder
// keeps it.
class FileBytes {
public:
    enum class Access { MapOrRead, ReadOnce };

    // Null (with `error` set) when the file cannot be opened or read, or is
    // larger than `maxBytes`.
    static std::shared_ptr<const FileBytes> open(const std::string& path, std::string* error = nullptr,
                                                 size_t maxBytes = 256u << 20, Access access = Access::MapOrRead);

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    std::string_view view() const { return {reinterpret_cast<const char*>(data_), size_}; }
    bool mapped() const { return mapped_; }

    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

private:
    FileBytes() = default;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
    std::vector<uint8_t> buffer_;  // the read-once copy, when not mapped
};

std::optional<std::string> readFile(const std::string& path, size_t maxBytes = 64u << 20);
// Returns false (and logs why) when the file cannot be written; the old file stays.
bool writeFileAtomic(const std::string& path, std::string_view bytes);
bool fileExists(const std::string& path);
bool removeFile(const std::string& path);
// Creates the folder and its parents; true if it exists afterwards.
bool makeDirectories(const std::string& path);
std::string joinPath(std::string_view folder, std::string_view name);

}  // namespace tp
