/*
 * Reads whole files under a size limit, saves files by replacing them in one step, and holds an
 * advisory lock on a lock file. The readers check the size before they allocate or map anything. A
 * save runs in a fixed order: exclusive temporary, write, flush, close, rename, folder flush; the
 * old content stays under its name until the rename. removeStaleTempFiles recognises leftovers by
 * the name pattern that writeFileAtomic builds, so the two must change together.
 */
#include "engine/core/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define TETRAPOD_HAVE_MMAP 1
#endif

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"
#include "engine/core/log.h"

namespace tp {

namespace {

// Owns a descriptor and closes it on scope exit, which covers the early returns; a negative value
// owns nothing.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // Closes now and reports the result (a deferred write error shows here).
    bool close() {
        int f = fd;
        // Cleared before closing, so the destructor cannot close the same number again after
        // another thread has reused it.
        fd = -1;
        return f < 0 || ::close(f) == 0;
    }
};

// Reads up to `size` bytes into `out`; the count read (short when the file
// shrank meanwhile), or -1 with errno set.
ssize_t readAll(int fd, uint8_t* out, size_t size) {
    size_t done = 0;
    // One read may deliver less than asked, so the loop goes on from `done`. If 100 bytes arrive
    // as 60 and 40, done goes 0, 60, 100.
    while (done < size) {
        ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // End of file before the buffer is full.
        if (n == 0) break;
        done += size_t(n);
    }
    return ssize_t(done);
}

}  // namespace

FileBytes::~FileBytes() {
#ifdef TETRAPOD_HAVE_MMAP
    // Only a mapping needs releasing by hand; a read copy is freed with buffer_.
    if (mapped_) ::munmap(const_cast<uint8_t*>(data_), size_);
#endif
}

std::shared_ptr<const FileBytes> FileBytes::open(const std::string& path, std::string* error, size_t maxBytes,
                                                 Access access) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const FileBytes> {
        if (error) *error = path + ": " + why;
        return nullptr;
    };
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    const int fd = file.fd;
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    // A file of exactly maxBytes still passes.
    if (st.st_size < 0 || uint64_t(st.st_size) > maxBytes)
        return fail("larger than " + std::to_string(maxBytes) + " bytes");
    const size_t size = size_t(st.st_size);
    std::shared_ptr<FileBytes> out(new FileBytes());
#ifdef TETRAPOD_HAVE_MMAP
    // mmap rejects a length of 0, so an empty file takes the read path below, as does a file whose
    // mapping fails.
    if (access == Access::MapOrRead && size > 0) {
        void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            out->data_ = static_cast<const uint8_t*>(p);
            out->size_ = size;
            out->mapped_ = true;
            // The mapping stays valid after `file` closes the descriptor here.
            return out;
        }
    }
#else
    (void)access;
#endif
    out->buffer_.resize(size);
    ssize_t got = readAll(fd, out->buffer_.data(), size);
    if (got < 0) return fail(std::strerror(errno));
    // The file shrank after fstat. Partial content is refused here, whereas readRegularFile
    // returns what it got.
    if (size_t(got) < size) return fail("shorter than its reported size");
    out->data_ = out->buffer_.data();
    out->size_ = size;
    return out;
}

std::optional<std::string> readFile(const std::string& path, size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The end position gives the size, so the buffer is allocated once. tellg reports failure as
    // -1, which the next test turns into nullopt; an empty file gives an empty string instead.
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > maxBytes) return std::nullopt;
    in.seekg(0);
    std::string data(static_cast<size_t>(size), '\0');
    if (size > 0 && !in.read(data.data(), size)) return std::nullopt;
    return data;
}

namespace {

// Uses the largest unit that divides the size exactly, so nothing is rounded: 1048576 gives "1
// MiB", 2048 gives "2 KiB" and 1536 stays "1536 bytes".
std::string sizeText(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

// "a/b.txt" gives "a" and "b.txt" gives "."; "/b.txt" needs its own case, since substr would
// return an empty string.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Temporary names are "<target>.tmp-<pid>-<n>": unique within the process and
// across the processes alive at once, recognisable when left by a crash.
constexpr std::string_view kTempMark = ".tmp-";

// Accepts a non-empty target name, the mark, then two runs of digits joined by one dash.
// "save.json.tmp-812-3" leaves "812-3" and passes; "save.json.tmp-812" and ".tmp-812-3" do not.
// Searching from the right finds the real suffix even when the target's own name contains the
// mark.
bool isTempName(std::string_view name) {
    auto at = name.rfind(kTempMark);
    if (at == std::string_view::npos || at == 0) return false;
    std::string_view rest = name.substr(at + kTempMark.size());
    auto dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return false;
    for (size_t i = 0; i < rest.size(); ++i)
        if (i != dash && (rest[i] < '0' || rest[i] > '9')) return false;
    return true;
}

}  // namespace

// Tests the type by path before opening, then tests type and size again on the open descriptor,
// because the path may point to something else by then. Failures clear `bytes` and set both status
// and reason.
FileRead readRegularFile(const std::string& path, size_t maxBytes) {
    FileRead r;
    auto fail = [&](FileRead::Status s, std::string why) {
        r.status = s;
        r.reason = std::move(why);
        r.bytes.clear();
        return r;
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Saved first, because the lstat below can overwrite errno.
        int err = errno;
        struct stat lst {};
        // stat follows links, so its ENOENT also covers a link whose target is gone. Only when
        // lstat fails as well is the path reported as missing.
        if (err == ENOENT && ::lstat(path.c_str(), &lst) != 0) return fail(FileRead::Status::Missing, "missing");
        if (err == ENOENT) return fail(FileRead::Status::NotRegular, "not a regular file (a dangling link)");
        if (err == EACCES) return fail(FileRead::Status::Unreadable, "permission denied");
        return fail(FileRead::Status::Unreadable, std::strerror(err));
    }
    if (!S_ISREG(st.st_mode)) return fail(FileRead::Status::NotRegular, "not a regular file");
    // Non-blocking: should a FIFO replace the file after the check, open and
    // read return at once instead of waiting for a writer.
    Fd fd{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (fd.fd < 0) {
        if (errno == EACCES) return fail(FileRead::Status::Unreadable, "permission denied");
        return fail(FileRead::Status::Unreadable, std::strerror(errno));
    }
    if (::fstat(fd.fd, &st) != 0) return fail(FileRead::Status::Unreadable, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail(FileRead::Status::NotRegular, "not a regular file");
    if (st.st_size < 0 || uint64_t(st.st_size) > maxBytes)
        return fail(FileRead::Status::TooLarge,
                    "too large: " + std::to_string(st.st_size) + " bytes, limit " + sizeText(maxBytes));
    r.bytes.resize(size_t(st.st_size));
    ssize_t got = readAll(fd.fd, reinterpret_cast<uint8_t*>(r.bytes.data()), r.bytes.size());
    if (got < 0) return fail(FileRead::Status::Unreadable, std::strerror(errno));
    r.bytes.resize(size_t(got));  // shrank while reading: what was read is what the decoder judges
    r.status = FileRead::Status::Ok;
    return r;
}

bool syncFolder(const std::string& folder) {
    Fd fd{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (fd.fd < 0) return false;
    // Some file systems cannot flush a folder (EINVAL); their renames are as
    // durable as they get.
    if (::fsync(fd.fd) != 0 && errno != EINVAL) return false;
    return fd.close();
}

bool writeFileAtomic(const std::string& path, std::string_view bytes) {
    // Shared by the threads of the process, so two saves of the same path at once get different
    // temporaries.
    static std::atomic<uint64_t> counter{0};
    auto fail = [&](const char* what, int err) {
        Log::error(std::string(what) + path + ": " + std::strerror(err));
        return false;
    };
    std::string tmp;
    Fd fd;
    // O_EXCL|O_NOFOLLOW: never reuse or follow whatever already has the name
    // (another process's temporary, a planted link); a clash takes the next name.
    for (int attempt = 0; attempt < 64 && fd.fd < 0; ++attempt) {
        tmp = path + std::string(kTempMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd.fd < 0 && errno != EEXIST) return fail("cannot write ", errno);
    }
    // Reached only after 64 names in a row were taken.
    if (fd.fd < 0) return fail("cannot write ", EEXIST);
    // The caller passes errno by value, so the close and unlink here cannot change the error that
    // gets logged.
    auto failAndRemove = [&](const char* what, int err) {
        fd.close();
        ::unlink(tmp.c_str());
        return fail(what, err);
    };
    size_t done = 0;
    // write may take only part of the data, so the rest is sent from `done`. Empty input skips the
    // loop and saves an empty file.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failAndRemove("cannot write ", errno);
        }
        done += static_cast<size_t>(n);
    }
    // fdatasync flushes the data and the size/allocation needed to read it
    // back, which is all the rename below relies on; the timestamps can wait.
    if (::fdatasync(fd.fd) != 0) return failAndRemove("cannot flush ", errno);
    // A late write error must be caught before the rename, while the old file is still in place.
    if (!fd.close()) {
        int err = errno;
        ::unlink(tmp.c_str());
        return fail("cannot flush ", err);
    }
    // Atomic because the temporary lies in the target's own folder: whoever opens the path gets
    // either the old content or the new.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return fail("cannot replace ", err);
    }
    // The rename is only durable once the folder's entry is on disk too.
    if (!syncFolder(folderOf(path))) Log::warning("cannot flush the folder of " + path + ": " + std::strerror(errno));
    // Also reached when the folder flush failed. The new content is already in place by then, so
    // the save counts as done.
    EventStream::emit("file_saved", {{"path", path}, {"bytes", bytes.size()}});
    return true;
}

// Matching goes by name alone, not by whether the process that made the file still runs, so call
// this only while nobody is saving into the folder.
int removeStaleTempFiles(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    // Errors land in `ec` instead of being thrown; an unreadable folder ends the loop and the
    // count so far is returned.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!isTempName(name)) continue;
        struct stat st {};
        std::string p = it->path().string();
        // lstat examines the entry itself, so a link with a matching name is left alone.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(p.c_str()) == 0) ++removed;
    }
    return removed;
}

std::string keepAside(const std::string& path, std::string* error) {
    // With path.damaged.1 taken, the file becomes path.damaged.2. A dangling link counts as taken
    // too, since lstat sees it.
    for (int n = 1; n < 10000; ++n) {
        std::string aside = path + ".damaged." + std::to_string(n);
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0) continue;
        // renameat2(RENAME_NOREPLACE) would close the gap between the check and
        // the rename; the data folder lock already keeps other writers out.
        if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
        // A failed rename ends the search, as another number would not help when `path` itself is
        // missing or cannot be moved.
        if (error) *error = std::strerror(errno);
        return {};
    }
    if (error) *error = "too many kept copies";
    return {};
}

// Closing the descriptor drops the lock; the lock file itself stays on disk.
FolderLock::~FolderLock() { ::close(fd_); }

// `result` is written on every path and must not be null; `error` is optional and set only on
// failure.
std::unique_ptr<FolderLock> FolderLock::tryLock(const std::string& lockFile, Result* result, std::string* error) {
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        *result = Result::Failed;
        return nullptr;
    }
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK. The lock belongs to this
    // open of the file, so a second tryLock in the same process is refused as well.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved because close may change errno.
        int err = errno;
        ::close(fd);
        if (error) *error = std::strerror(err);
        *result = err == EWOULDBLOCK ? Result::HeldElsewhere : Result::Failed;
        return nullptr;
    }
    *result = Result::Locked;
    return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

// Follows links. Folders give false, and so does a path that cannot be examined.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// False both when nothing was there and when the removal failed. An empty folder is removed too.
bool removeFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::remove(path, ec);
}

bool makeDirectories(const std::string& path) {
    std::error_code ec;
    // The return value is ignored because it is also false for a folder that already existed; the
    // check below decides.
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

// "a" with "b", "a/" with "b", "a" with "/b" and "a/" with "/b" all give "a/b". An empty folder
// returns the name unchanged, leading slash included.
std::string joinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (!out.empty() && out.back() != '/' && !(name.size() && name.front() == '/')) out += '/';
    if (!out.empty() && out.back() == '/' && name.size() && name.front() == '/') name.remove_prefix(1);
    out += name;
    return out;
}

}  // namespace tp
