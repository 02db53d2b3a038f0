#pragma once
// Log lines. One global switch turns the log's output off for the whole
// application (the ad facade does so before its first frame); a listener that
// asks for it (the automation event stream) still hears every line, so runs
// driven by scripts keep their record.

#include <functional>
#include <string>
#include <string_view>

namespace tp {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    // The application-wide switch. Off: nothing is printed and only listeners
    // added with hearsWhenOff hear.
    static void setEnabled(bool on);
    static bool enabled();
    // Printing to standard error (off in tests and when the event stream owns stdout).
    static void setPrintToStderr(bool on);

    using Listener = std::function<void(LogLevel, std::string_view)>;
    // Returns an id for removeListener.
    static int addListener(Listener l, bool hearsWhenOff = false);
    static void removeListener(int id);
};

std::string_view logLevelName(LogLevel l);

}  // namespace tp
