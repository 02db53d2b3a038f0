#include "engine/core/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"
#include "engine/core/log.h"

namespace tp {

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
