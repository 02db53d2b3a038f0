#pragma once
// Starts the lobby service program as a child process (no shell: the
// arguments go to it as they are) in a session of its own, so it outlives
// neither more nor less than its idle time.

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace tp {

// tetrapod-lobby in the folder of the running program.
std::string defaultLobbyServiceProgram();
// "" and the child's pid on success, else why it could not start.
std::string startLobbyService(const std::string& program, const std::string& address, uint16_t port,
                              double idleExitSeconds, pid_t& pid);
// Reaps the child if it ended; true while it runs. Sets `status` when it ended.
bool lobbyServiceRunning(pid_t pid, int& status);

}  // namespace tp
