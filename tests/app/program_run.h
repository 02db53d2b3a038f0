#pragma once
// Runs a shell command line to its end (bounded by `timeout`) and keeps its
// standard output, standard error and exit code apart.

#include <string>
#include <vector>

namespace apptest {

struct ProgramRun {
    int exitCode = -1;  // 124 when the time limit stopped it
    std::string out, err;
    std::vector<std::string> outLines() const;
};

// `command` goes through /bin/sh; it may start with environment settings
// ("env -u DISPLAY ..."). Stops it after `seconds`.
ProgramRun runProgram(const std::string& command, int seconds = 120);

// The game binary with a fresh data folder of its own (no lock shared with
// another run), then `args`.
std::string game(const std::string& args);

}  // namespace apptest
