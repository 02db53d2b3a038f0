#pragma once
// The automation event stream: JSON lines stamped with frame number and game
// time. Any module may emit; the console writes them to a file or stdout.

#include <cstdio>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace tp {

class EventStream {
public:
    // Emits {"event": type, "frame": n, "time": t, ...fields}.
    static void emit(const std::string& type, const nlohmann::json& fields);
    static void emit(const std::string& type);
    using Sink = std::function<void(const std::string& jsonLine)>;
    static int addSink(Sink s);
    // A sink writing one line per event to `f`, flushed at once. The first
    // failed write (a full disk, a closed pipe) is reported on stderr; the
    // game goes on and later failures stay quiet.
    static Sink fileSink(std::FILE* f);
    static void removeSink(int id);
    static bool active();  // any sink attached
};

}  // namespace tp
