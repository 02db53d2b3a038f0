#pragma once
// The console's one set of argument readers. Every command reads its numbers
// through these, so each refuses the same way: the whole text must be the
// number (no trailing characters, no embedded NUL), it must fit the command's
// stated range, and a float must be finite. The error names the range.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tp {

// A whole number from lo to hi (decimal, optional leading '-').
// Returns "" and sets out, or "WHAT expects a whole number from LO to HI, got 'TEXT'".
std::string readInteger(std::string_view what, std::string_view text, int64_t lo, int64_t hi, int64_t& out);

// A finite decimal number from lo to hi.
// Returns "" and sets out, or "WHAT expects a number from LO to HI, got 'TEXT'".
std::string readNumber(std::string_view what, std::string_view text, double lo, double hi, double& out);

// "" when args is empty, else "COMMAND takes no arguments, got 'ARGS'".
std::string expectNoArguments(std::string_view command, const std::vector<std::string>& args);

// The text as it can be shown in one error line: control characters (NUL
// included) become \xNN.
std::string printable(std::string_view text);

}  // namespace tp
