#pragma once
// Log lines. One global switch turns all output off (the game does so at start
// on release builds); listeners such as the console's event stream still see
// every line unless they ask for the switch to apply to them too.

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

    // The application-wide switch. Off: nothing is printed and no listener hears.
    static void setEnabled(bool on);
    static bool enabled();
    // Printing to standard error (off in tests and when the event stream owns stdout).
    static void setPrintToStderr(bool on);

    using Listener = std::function<void(LogLevel, std::string_view)>;
    // Returns an id for removeListener.
    static int addListener(Listener l);
    static void removeListener(int id);
};

std::string_view logLevelName(LogLevel l);

}  // namespace tp
