#pragma once
// Command-line options of the game and the dedicated host.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tp {

// An option the host program adds to the engine's (the game's "--chair N").
// With a `valueName` it takes one value; `check` returns "" when the value is
// good, else why not. Its name and value land in RuntimeOptions::extra.
// Without one it is a flag ("--touch-controls"): only its name lands there.
struct HostOption {
    std::string name;       // "--chair"
    std::string valueName;  // "N"
    std::string help;
    std::function<std::string(const std::string& value)> check;
};

// Process exit codes of the game.
enum ExitCode : int {
    kExitOk = 0,
    kExitCommandFailed = 1,  // a console command failed
    kExitUsage = 2,          // bad command line
    kExitCannotStart = 3,    // no display, or the event stream cannot be written
};

struct RuntimeOptions {
    bool headless = false;
    bool offscreen = false;      // a window without a display (SDL's offscreen driver)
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
    std::optional<uint16_t> hostPort;  // a dedicated server on this port (headless, real time, no local player)
    std::vector<std::string> extra;  // the host's options with their values ("--chair", "3")
    // --android-field NAME=VALUE: the scripted phone host with these fields
    // (read by the game before any script runs).
    std::vector<std::pair<std::string, std::string>> androidFields;

    // Parses argv. On --help or --version returns the text for standard output
    // (exitCode 0); on a bad command line the error and the usage line for
    // standard error (exitCode kExitUsage). Unknown options are errors.
    static std::optional<std::string> parse(int argc, char** argv, RuntimeOptions& out, int& exitCode,
                                            const std::vector<HostOption>& hostOptions = {});
    static std::string usage(const std::vector<HostOption>& hostOptions = {});
};

}  // namespace tp
