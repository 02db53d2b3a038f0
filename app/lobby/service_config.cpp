/*
 * Turns the service's JSON config file and its command line into one settings object. Each reader
 * returns an empty string on success or a one-line message on failure, and callers pass the first
 * message straight up. Values are checked before they are narrowed and stored, so a rejected value
 * never reaches the settings, though values accepted before it stay there.
 */
#include "app/lobby/service_config.h"

#include <nlohmann/json.hpp>

#include "engine/console/console_args.h"
#include "engine/core/file_io.h"
#include "engine/lobby/lobby_socket.h"

namespace tp {

namespace {

std::string readPort(const std::string& what, int64_t v, uint16_t& out) {
    if (v < 0 || v > 65535) return what + " expects a port from 0 to 65535, got " + std::to_string(v);
    out = uint16_t(v);
    return "";
}

std::string readAddress(const std::string& what, const std::string& v, std::string& out) {
    if (!parseIPv4(v)) return what + " expects a dotted IPv4 address, got '" + printable(v) + "'";
    out = v;
    return "";
}

}  // namespace

// The option names, config keys and defaults here are written by hand, so a change to either
// parser has to be repeated in this text.
const char* serviceUsage() {
    return "usage: tetrapod-lobby [--address IPV4] [--port N] [--config FILE] [--idle-exit SECONDS]\n"
           "  --address   address to listen on (default 127.0.0.1; 0.0.0.0 for a LAN or internet host)\n"
           "  --port      TCP port (default 27620; 0 picks a free one)\n"
           "  --config    JSON settings: address, port, maxConnections, maxConnectionsPerAddress,\n"
           "              requestsPerSecond, maxLobbies, maxLobbiesPerUser, idleExitSeconds\n"
           "  --idle-exit end after this many seconds without clients (default 0: never)\n";
}

// Keys that are absent leave their settings as they were. An unknown key is an error, so a
// misspelt setting cannot pass unnoticed.
std::string readServiceConfig(const std::string& path, LobbyServiceSettings& s) {
    FileRead f = readRegularFile(path, 1 << 20);
    if (!f) return "cannot read config " + path + ": " + (f.reason.empty() ? "missing" : f.reason);
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // check turns into a message.
    nlohmann::json j = nlohmann::json::parse(f.bytes, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return "config " + path + " is not a JSON object";
    for (auto& [key, v] : j.items()) {
        std::string where = "config " + key;
        auto whole = [&](int64_t lo, int64_t hi, int64_t& out) -> std::string {
            // A value such as 5.0 is stored as floating point and is refused here, even though it
            // is whole.
            if (!v.is_number_integer()) return where + " expects a whole number";
            out = v.get<int64_t>();
            if (out < lo || out > hi)
                return where + " expects a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
            return "";
        };
        int64_t n = 0;
        std::string e;
        if (key == "address") {
            if (!v.is_string()) return where + " expects a text";
            e = readAddress(where, v.get<std::string>(), s.address);
        } else if (key == "port") {
            if (!(e = whole(0, 65535, n)).empty()) return e;
            s.port = uint16_t(n);
        } else if (key == "maxConnections") {
            if (!(e = whole(1, 10000, n)).empty()) return e;
            s.maxConnections = size_t(n);
        } else if (key == "maxConnectionsPerAddress") {
            if (!(e = whole(1, 10000, n)).empty()) return e;
            s.maxConnectionsPerAddress = size_t(n);
        } else if (key == "maxLobbies") {
            if (!(e = whole(1, 1000000, n)).empty()) return e;
            s.table.maxLobbies = size_t(n);
        } else if (key == "maxLobbiesPerUser") {
            if (!(e = whole(1, 1000, n)).empty()) return e;
            s.table.maxLobbiesPerUser = size_t(n);
        } else if (key == "requestsPerSecond" || key == "idleExitSeconds") {
            if (!v.is_number()) return where + " expects a number";
            double d = v.get<double>();
            // Written as a negated range because NaN fails both comparisons and is therefore
            // refused too.
            if (!(d >= 0 && d <= 1e6)) return where + " expects a number from 0 to 1000000";
            (key == "requestsPerSecond" ? s.requestsPerSecond : s.idleExitSeconds) = d;
        } else {
            return "config " + path + ": unknown setting '" + printable(key) + "'";
        }
        // Only the address branch leaves its message in e; the whole-number branches return theirs
        // at once.
        if (!e.empty()) return e;
    }
    return "";
}

// A trailing --config without a value is passed over by the first loop and reported by the second.
// If --config is repeated, the files are read in order and later ones override earlier ones.
std::string parseServiceOptions(int argc, char** argv, ServiceOptions& out) {
    // The config file first, so the command line overrides it whatever the order.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--config")
            if (auto e = readServiceConfig(argv[i + 1], out.settings); !e.empty()) return e;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Parsing goes on after a help request, so a bad option later on the line still returns an
        // error.
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            continue;
        }
        if (arg != "--address" && arg != "--port" && arg != "--config" && arg != "--idle-exit")
            return "unknown option '" + printable(arg) + "'";
        if (i + 1 >= argc) return arg + " expects a value";
        // Advancing i consumes the value, so the loop does not take it for an option. For --config
        // nothing more happens, as its file has already been read.
        std::string v = argv[++i];
        int64_t n = 0;
        double d = 0;
        std::string e;
        if (arg == "--address")
            e = readAddress(arg, v, out.settings.address);
        else if (arg == "--port") {
            if ((e = readInteger(arg, v, 0, 65535, n)).empty()) e = readPort(arg, n, out.settings.port);
        } else if (arg == "--idle-exit") {
            if ((e = readNumber(arg, v, 0, 1e6, d)).empty()) out.settings.idleExitSeconds = d;
        }
        if (!e.empty()) return e;
    }
    return "";
}

}  // namespace tp
