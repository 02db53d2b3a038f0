#include "engine/core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define TETRAPOD_HAVE_MMAP 1
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"
#include "engine/core/log.h"

namespace tp {

FileBytes::~FileBytes() {
#ifdef TETRAPOD_HAVE_MMAP
    if (mapped_) ::munmap(const_cast<uint8_t*>(data_), size_);
#endif
}

std::shared_ptr<const FileBytes> FileBytes::open(const std::string& path, std::string* error, size_t maxBytes,
                                                 Access access) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const FileBytes> {
        if (error) *error = path + ": " + why;
        return nullptr;
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    if (st.st_size < 0 || uint64_t(st.st_size) > maxBytes)
        return fail("larger than " + std::to_string(maxBytes) + " bytes");
    const size_t size = size_t(st.st_size);
    std::shared_ptr<FileBytes> out(new FileBytes());
#ifdef TETRAPOD_HAVE_MMAP
    if (access == Access::MapOrRead && size > 0) {
        void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            out->data_ = static_cast<const uint8_t*>(p);
            out->size_ = size;
            out->mapped_ = true;
            return out;
        }
    }
#else
    (void)access;
#endif
    out->buffer_.resize(size);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, out->buffer_.data() + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::strerror(errno));
        if (n == 0) return fail("shorter than its reported size");
        done += size_t(n);
    }
    out->data_ = out->buffer_.data();
    out->size_ = size;
    return out;
}

std::optional<std::string> readFile(const std::string& path, size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > maxBytes) return std::nullopt;
    in.seekg(0);
    std::string data(static_cast<size_t>(size), '\0');
    if (size > 0 && !in.read(data.data(), size)) return std::nullopt;
    return data;
}

bool writeFileAtomic(const std::string& path, std::string_view bytes) {
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::error("cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            Log::error("cannot write " + path + ": " + std::strerror(errno));
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // fdatasync flushes the data and the size/allocation needed to read it
    // back, which is all the rename below relies on; the timestamps can wait.
    if (::fdatasync(fd) != 0 || ::close(fd) != 0) {
        Log::error("cannot flush " + path + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        Log::error("cannot replace " + path + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    EventStream::emit("file_saved", {{"path", path}, {"bytes", bytes.size()}});
    return true;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool removeFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::remove(path, ec);
}

bool makeDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (!out.empty() && out.back() != '/' && !(name.size() && name.front() == '/')) out += '/';
    if (!out.empty() && out.back() == '/' && name.size() && name.front() == '/') name.remove_prefix(1);
    out += name;
    return out;
}

}  // namespace tp
