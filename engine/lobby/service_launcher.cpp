/*
 * Finds the lobby service program beside the running one, spawns it and polls whether it still
 * runs. The caller keeps the pid from startLobbyService and hands it to lobbyServiceRunning, which
 * can report the exit code just once, because reading it also reaps the child.
 */
#include "engine/lobby/service_launcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

extern char** environ;

namespace tp {

std::string defaultLobbyServiceProgram() {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "tetrapod-lobby";
    std::string self(buf, size_t(n));
    auto slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/tetrapod-lobby";
}

std::string startLobbyService(const std::string& program, const std::string& address, uint16_t port,
                              double idleExitSeconds, pid_t& pid) {
    if (::access(program.c_str(), X_OK) != 0)
        return "cannot start the lobby service: " + program + ": " + std::strerror(errno);
    std::string portText = std::to_string(port);
    std::string idleText = std::to_string(idleExitSeconds);
    // These pointers lead into the strings above, which must live until posix_spawn returns; the
    // null ends the list.
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),  const_cast<char*>("--address"),
                               const_cast<char*>(address.c_str()),  const_cast<char*>("--port"),
                               const_cast<char*>(portText.c_str()), const_cast<char*>("--idle-exit"),
                               const_cast<char*>(idleText.c_str()), nullptr};
    // Its output is not the game's: the game's standard output may be its event stream.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session: a Ctrl-C meant for the game does not end the service other games use.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    // posix_spawn returns its error number instead of setting errno, hence strerror(rc) below.
    int rc = posix_spawn(&pid, program.c_str(), &files, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return "cannot start the lobby service: " + program + ": " + std::strerror(rc);
    return "";
}

bool lobbyServiceRunning(pid_t pid, int& status) {
    // To waitpid, 0 or a negative pid means a group of children, so such a call could reap an
    // unrelated one.
    if (pid <= 0) return false;
    int st = 0;
    pid_t r = ::waitpid(pid, &st, WNOHANG);
    if (r == 0) return true;
    // Status is -1 when a signal ended the child or waitpid failed, for example because it was
    // already reaped.
    status = r == pid && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return false;
}

}  // namespace tp
