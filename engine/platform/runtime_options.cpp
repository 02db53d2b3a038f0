#include "engine/platform/runtime_options.h"

#include <cstdlib>

namespace tp {

std::string RuntimeOptions::usage() {
    return "usage: tetrapod [options]\n"
           "  --headless            no window, no GL context, no audio device\n"
           "  --script FILE         run console commands from FILE\n"
           "  --console             read console commands from standard input (default when headless without a script)\n"
           "  --events FILE|-       write the JSON-lines event stream to FILE or standard output\n"
           "  --seed N              seed the random source\n"
           "  --data-dir DIR        persistent data folder (default: $XDG_DATA_HOME/tetrapod)\n"
           "  --scene NAME          first scene to load\n"
           "  --frame-time S        headless frame time in seconds (default 0.0166667)\n"
           "  --real-time           headless: run in real time instead of fixed frames\n"
           "  --frames N            stop after N frames\n"
           "  --keep-running        keep running after the script ends\n"
           "  --quiet               no log lines on standard error\n"
           "  --version             print the version\n"
           "  --help                this text\n"
           "Game options (after the engine's): --chair N (sandbox chair type)\n";
}

std::optional<std::string> RuntimeOptions::parse(int argc, char** argv, RuntimeOptions& o, int& exitCode) {
    exitCode = 0;
    auto need = [&](int& i, const char* name) -> const char* {
        if (i + 1 >= argc) return nullptr;
        (void)name;
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* v = nullptr;
        auto missing = [&] {
            exitCode = 2;
            return std::optional<std::string>("error: " + a + " needs a value\n" + usage());
        };
        if (a == "--help" || a == "-h") return usage();
        if (a == "--version") return std::string("tetrapod " TETRAPOD_VERSION "\n");
        if (a == "--headless") o.headless = true;
        else if (a == "--console") o.stdinConsole = true;
        else if (a == "--real-time") o.realTime = true;
        else if (a == "--keep-running") o.keepRunning = true;
        else if (a == "--quiet") o.quietLog = true;
        else if (a == "--script") { if (!(v = need(i, "--script"))) return missing(); o.script = v; }
        else if (a == "--events") { if (!(v = need(i, "--events"))) return missing(); o.events = v; }
        else if (a == "--data-dir") { if (!(v = need(i, "--data-dir"))) return missing(); o.dataDir = v; }
        else if (a == "--scene") { if (!(v = need(i, "--scene"))) return missing(); o.scene = v; }
        else if (a == "--seed" || a == "--frame-time" || a == "--frames") {
            if (!(v = need(i, a.c_str()))) return missing();
            char* end = nullptr;
            if (a == "--frame-time") {
                double d = std::strtod(v, &end);
                if (*end || d <= 0 || d > 1) { exitCode = 2; return "error: bad --frame-time '" + std::string(v) + "'\n"; }
                o.frameTime = float(d);
            } else {
                long long n = std::strtoll(v, &end, 10);
                if (*end || n < 0) { exitCode = 2; return "error: bad " + a + " '" + std::string(v) + "'\n"; }
                if (a == "--seed") o.seed = uint64_t(n);
                else o.frames = long(n);
            }
        } else if (a.rfind("--", 0) == 0) {
            // Unknown to the engine: the game layer may take it (with its value).
            o.extra.push_back(a);
            if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) o.extra.push_back(argv[++i]);
        } else {
            exitCode = 2;
            return "error: unexpected argument '" + a + "'\n" + usage();
        }
    }
    return std::nullopt;
}

}  // namespace tp
