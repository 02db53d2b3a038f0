#pragma once
// Command-line options of the game and the dedicated host.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tp {

struct RuntimeOptions {
    bool headless = false;
    std::string script;          // console script to run
    bool stdinConsole = false;   // read console commands from standard input
    std::string events;          // event stream: file path, or "-" for stdout
    std::optional<uint64_t> seed;
    std::string dataDir;
    std::string scene;           // first scene (else the game's default)
    float frameTime = 1.0f / 60.0f;
    bool realTime = false;       // headless: measure real time instead of fixed frames
    long frames = -1;            // stop after this many frames (-1: run on)
    bool keepRunning = false;    // keep running after the script ends
    bool quietLog = false;       // no log lines on standard error
    std::vector<std::string> extra;  // options for the game layer ("--chair 3" ...)

    // Parses argv; on error or --help returns a message to print and exit with.
    static std::optional<std::string> parse(int argc, char** argv, RuntimeOptions& out, int& exitCode);
    static std::string usage();
};

}  // namespace tp
