/*
 * Turns the command line into a RuntimeOptions and builds the help text. parse walks argv once
 * from left to right: options without a value are handled first, then anything unknown is refused,
 * and what is left consumes the next argument as its value. Engine options land in their own
 * fields, while those supplied by the host program are collected in extra. The first --help,
 * --version or error ends the walk and its text is returned, so nullopt is what tells the caller
 * to go on.
 */
#include "engine/platform/runtime_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tp {

namespace {

constexpr const char* kUsageLine = "usage: tetrapod [options]   (tetrapod --help lists them)\n";

// "  --name VALUE" padded to the help column.
std::string optionLine(const std::string& nameAndValue, const std::string& help) {
    std::string line = "  " + nameAndValue;
    // The column is at least 24 wide and at least one space follows the name. "  --seed N" has 10
    // characters and is padded to 24, while "  --android-field NAME=VALUE" has 28 and ends at 29,
    // pushing its help to the right.
    line.resize(std::max<size_t>(line.size() + 1, 24), ' ');
    return line + help + "\n";
}

// The whole text must be the number.
template <class T>
bool readWhole(const char* text, T& out) {
    const char* end = text + std::strlen(text);
    // from_chars takes no leading blank or plus sign and reports a value too large for T, so
    // "70000" fails for a uint16_t. It stops at the first character it cannot use without calling
    // that an error, hence the test that p reached the end: "12x" yields 12 but is refused.
    auto [p, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && p == end && p != text;
}

}  // namespace

std::string RuntimeOptions::usage(const std::vector<HostOption>& hostOptions) {
    std::string out = "usage: tetrapod [options]\n";
    out += optionLine("--headless", "no window, no GL context, no audio device");
    out += optionLine("--offscreen", "an invisible window without a display (SDL's offscreen driver,");
    out += optionLine("", "as SDL_VIDEODRIVER=offscreen); ends after the script like --headless");
    out += optionLine("--script FILE", "run console commands from FILE");
    out += optionLine("--console", "read console commands from standard input (default when headless without a script)");
    out += optionLine("--events FILE|-", "write the JSON-lines event stream to FILE or standard output");
    out += optionLine("--seed N", "seed the random source");
    out += optionLine("--data-dir DIR", "persistent data folder (default: $XDG_DATA_HOME/tetrapod)");
    out += optionLine("--scene NAME", "first scene to load");
    out += optionLine("--frame-time S", "headless frame time in seconds, above 0 and at most 1 (default 0.0166667)");
    out += optionLine("--real-time", "headless: run in real time instead of fixed frames");
    out += optionLine("--frames N", "stop after N frames");
    out += optionLine("--keep-running", "keep running after the script ends");
    out += optionLine("--quiet", "no log lines on standard error");
    out += optionLine("--host [PORT]", "a dedicated server on PORT (default 7777; 0 any free): headless, real time,");
    out += optionLine("", "no local player");
    out += optionLine("--android-field NAME=VALUE", "answer as a phone's host with this field (repeatable;");
    out += optionLine("", "platformName=ORLU, EnableAD=false)");
    out += optionLine("--version", "print the version");
    out += optionLine("--help", "this text");
    if (!hostOptions.empty()) {
        out += "Game options:\n";
        for (auto& h : hostOptions)
            out += optionLine(h.valueName.empty() ? h.name : h.name + " " + h.valueName, h.help);
    }
    out += "Without --headless or --offscreen the game needs a display (DISPLAY or WAYLAND_DISPLAY).\n"
           "Exit codes: 0 done, 1 a console command failed, 2 bad command line,\n"
           "3 cannot start (no display, or the event stream cannot be written).\n";
    return out;
}

// Fields are written as they are met, so after an error `o` holds the options before it. A
// repeated option overwrites the earlier value, except that extra and androidFields collect every
// occurrence.
std::optional<std::string> RuntimeOptions::parse(int argc, char** argv, RuntimeOptions& o, int& exitCode,
                                                 const std::vector<HostOption>& hostOptions) {
    exitCode = kExitOk;
    auto fail = [&](const std::string& why) {
        exitCode = kExitUsage;
        return std::optional<std::string>("error: " + why + "\n" + kUsageLine);
    };
    // Flags and plain text options are tables of a name and the member it sets, so a new one takes
    // a row here, a field in RuntimeOptions and a line in usage.
    const std::pair<const char*, bool RuntimeOptions::*> flags[] = {
        {"--headless", &RuntimeOptions::headless},       {"--offscreen", &RuntimeOptions::offscreen},
        {"--console", &RuntimeOptions::stdinConsole},    {"--real-time", &RuntimeOptions::realTime},
        {"--keep-running", &RuntimeOptions::keepRunning}, {"--quiet", &RuntimeOptions::quietLog},
    };
    const std::pair<const char*, std::string RuntimeOptions::*> texts[] = {
        {"--script", &RuntimeOptions::script},
        {"--events", &RuntimeOptions::events},
        {"--data-dir", &RuntimeOptions::dataDir},
        {"--scene", &RuntimeOptions::scene},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Returned with exitCode still 0 and nothing after it checked; an error further left has
        // already ended the walk.
        if (a == "--help" || a == "-h") return usage(hostOptions);
        if (a == "--version") return std::string("tetrapod " TETRAPOD_VERSION "\n");

        if (a == "--host") {
            // The port is optional: a following number is it.
            uint16_t port = 7777;
            // The increment sits in the condition so that a following number is consumed, good or
            // not, and the message can quote argv[i]. "--host 70000" is refused, while in "--host
            // --quiet" the port stays 7777 and --quiet is read as the next option.
            if (i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9' && !readWhole(argv[++i], port))
                return fail("--host expects a port from 0 to 65535, got '" + std::string(argv[i]) + "'");
            o.hostPort = port;
            o.headless = true;
            o.realTime = true;
            continue;
        }

        bool isFlag = false;
        for (auto& [name, member] : flags)
            if (a == name) {
                o.*member = true;
                isFlag = true;
            }
        if (isFlag) continue;
        if (std::any_of(hostOptions.begin(), hostOptions.end(),
                        [&](auto& h) { return a == h.name && h.valueName.empty(); })) {
            o.extra.push_back(a);
            continue;
        }

        // Every other option takes one value; a following option is not one.
        const bool known = a == "--seed" || a == "--frame-time" || a == "--frames" || a == "--android-field" ||
                           std::any_of(std::begin(texts), std::end(texts), [&](auto& t) { return a == t.first; }) ||
                           std::any_of(hostOptions.begin(), hostOptions.end(), [&](auto& h) { return a == h.name; });
        if (!known) {
            if (a.rfind("-", 0) == 0) return fail("unknown option '" + a + "'");
            return fail("unexpected argument '" + a + "'");
        }
        // Only a double dash marks an option here, so the values in "--events -" and "--seed -5"
        // both pass; the second fails later because seeds are unsigned. An empty argument counts
        // as a missing value.
        if (i + 1 >= argc || argv[i + 1][0] == '\0' || std::strncmp(argv[i + 1], "--", 2) == 0)
            return fail(a + " needs a value");
        const char* v = argv[++i];

        bool isText = false;
        for (auto& [name, member] : texts)
            if (a == name) {
                o.*member = v;
                isText = true;
            }
        if (isText) continue;
        if (a == "--frame-time") {
            double d = 0;
            // from_chars also accepts "nan" and "inf". Both comparisons are false for a NaN, so
            // isfinite is what keeps it out.
            if (!readWhole(v, d) || !std::isfinite(d) || d <= 0 || d > 1)
                return fail("--frame-time expects seconds above 0 and at most 1, got '" + std::string(v) + "'");
            o.frameTime = float(d);
        } else if (a == "--seed") {
            uint64_t n = 0;
            if (!readWhole(v, n)) return fail("--seed expects a whole number from 0 to 18446744073709551615, got '" + std::string(v) + "'");
            o.seed = n;
        } else if (a == "--android-field") {
            const std::string text = v;
            const size_t eq = text.find('=');
            // Split at the first equals sign: "A=b=c" gives the name A and the value b=c, and "A="
            // gives an empty value.
            if (eq == 0 || eq == std::string::npos)
                return fail("--android-field expects NAME=VALUE, got '" + text + "'");
            o.androidFields.emplace_back(text.substr(0, eq), text.substr(eq + 1));
        } else if (a == "--frames") {
            long n = 0;
            // Negative counts are refused, so the default of -1, meaning no limit, cannot be
            // typed.
            if (!readWhole(v, n) || n < 0) return fail("--frames expects a whole number from 0, got '" + std::string(v) + "'");
            o.frames = n;
        } else {
            // What remains is a host option with a value. Its check runs before anything is
            // stored, and name and value are pushed as neighbours so that extra can be read in
            // order.
            for (auto& h : hostOptions) {
                if (a != h.name) continue;
                if (h.check)
                    if (std::string why = h.check(v); !why.empty()) return fail(why);
                o.extra.push_back(a);
                o.extra.push_back(v);
            }
        }
    }
    return std::nullopt;
}

}  // namespace tp
