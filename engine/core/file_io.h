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
// What reading a small file found, telling a missing file from a damaged one.
struct FileRead {
    enum class Status { Ok, Missing, NotRegular, TooLarge, Unreadable };
    Status status = Status::Missing;
    std::string bytes;
    std::string reason;  // for the log: "not a regular file", "too large: N bytes, limit 1 MiB", ...
    explicit operator bool() const { return status == Status::Ok; }
};
// Reads a regular file of at most `maxBytes`. Anything else at the path (a
// folder, a FIFO, a device, a dangling link) is refused without blocking.
FileRead readRegularFile(const std::string& path, size_t maxBytes);

// Writes through a temporary file created exclusively under a unique name in
// the same folder (never through a link), flushes it, renames it over `path`
// and flushes the folder. Returns false (and logs why) when the file cannot be
// written; the old file stays.
bool writeFileAtomic(const std::string& path, std::string_view bytes);
// Removes the temporary files an interrupted writeFileAtomic left in `folder`
// (regular files with its naming only); returns how many.
int removeStaleTempFiles(const std::string& folder);
// Renames whatever is at `path` (any kind of file) to path.damaged.N with the
// first free N, so older copies are kept. The new path, or empty with *error set.
std::string keepAside(const std::string& path, std::string* error = nullptr);
// Flushes a folder's entries (a rename into it) to disk.
bool syncFolder(const std::string& folder);

// An exclusive advisory lock on a lock file, held while the object lives.
class FolderLock {
public:
    enum class Result { Locked, HeldElsewhere, Failed };
    // Locks `lockFile` (created if missing) without waiting.
    static std::unique_ptr<FolderLock> tryLock(const std::string& lockFile, Result* result, std::string* error = nullptr);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_;
};
bool fileExists(const std::string& path);
bool removeFile(const std::string& path);
// Creates the folder and its parents; true if it exists afterwards.
bool makeDirectories(const std::string& path);
std::string joinPath(std::string_view folder, std::string_view name);

}  // namespace tp
