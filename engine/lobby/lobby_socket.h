#pragma once
// Small POSIX socket helpers shared by the lobby client and service.

#include <cstdint>
#include <optional>
#include <string>

namespace tp {

// A dotted IPv4 address ("127.0.0.1") in host order, or nothing. Names are
// not resolved: the address is a setting, never looked up.
std::optional<uint32_t> parseIPv4(const std::string& text);
std::string formatIPv4(uint32_t address);
bool setNonBlocking(int fd);
// "what: strerror(errno)".
std::string socketError(const std::string& what);

// Owns one descriptor.
class SocketFd {
public:
    SocketFd() = default;
    explicit SocketFd(int fd) : fd_(fd) {}
    SocketFd(SocketFd&& o) noexcept : fd_(o.release()) {}
    SocketFd& operator=(SocketFd&& o) noexcept;
    ~SocketFd() { reset(); }
    int get() const { return fd_; }
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }
    void reset();
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace tp
