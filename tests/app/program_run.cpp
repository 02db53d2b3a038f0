/*
 * Each command line runs in a child shell under a time limit, and its two output streams come back
 * separately: standard output is read from the pipe as it arrives, standard error from a file once
 * the child has ended.
 */
#include "app/program_run.h"

#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace apptest {

std::vector<std::string> ProgramRun::outLines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

ProgramRun runProgram(const std::string& command, int seconds) {
    static std::atomic<int> count{0};
    const std::string errPath = tp::testing::freshTempDir("run" + std::to_string(count++)) + "/stderr";
    // One shell for the whole line, so the limit covers every part of a pipe;
    // standard input is empty unless the line pipes something in.
    std::string quoted;
    // A single quote becomes '\'' (close, escaped quote, reopen), so echo 'a' reaches the inner
    // shell unchanged.
    for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    const std::string line = "timeout " + std::to_string(seconds) + " sh -c '" + quoted + "' 2>" + errPath + " </dev/null";
    ProgramRun r;
    FILE* p = popen(line.c_str(), "r");
    if (!p) return r;
    char buf[8192];
    // Reads to the end of the stream before pclose, so a child with much output cannot block on a
    // full pipe.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int status = pclose(p);
    // A child killed by a signal has no exit code and gives -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errPath);
    std::stringstream s;
    s << err.rdbuf();
    r.err = s.str();
    return r;
}

std::string game(const std::string& args) {
    static std::atomic<int> count{0};
    return std::string(TETRAPOD_BINARY) + " --data-dir " + tp::testing::freshTempDir("data" + std::to_string(count++)) +
           " " + args;
}

}  // namespace apptest
