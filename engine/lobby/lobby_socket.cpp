/*
 * Wraps the POSIX calls for IPv4 text, descriptor flags and error messages, and implements how
 * SocketFd takes over and closes a descriptor.
 */
#include "engine/lobby/lobby_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tp {

std::optional<uint32_t> parseIPv4(const std::string& text) {
    in_addr a{};
    if (text.size() > 15 || inet_pton(AF_INET, text.c_str(), &a) != 1) return std::nullopt;
    return ntohl(a.s_addr);
}

std::string formatIPv4(uint32_t address) {
    in_addr a{};
    a.s_addr = htonl(address);
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
}

bool setNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Reads errno, so call it before anything else can overwrite the failed call's value.
std::string socketError(const std::string& what) { return what + ": " + std::strerror(errno); }

SocketFd& SocketFd::operator=(SocketFd&& o) noexcept {
    if (this != &o) {
        // Closes the descriptor held so far, which would otherwise leak.
        reset();
        fd_ = o.release();
    }
    return *this;
}

void SocketFd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace tp
