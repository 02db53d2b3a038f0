/*
 * Turns command arguments into checked numbers, and each refusal into a one-line error text. The
 * readers return "" on success and write the out parameter only then, so after an error the
 * caller's variable still has its old value. Argument text quoted in an error goes through
 * printable first, so a line break inside an argument cannot split the message.
 */
#include "engine/console/console_args.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tp {

std::string printable(std::string_view text) {
    std::string out;
    // Unsigned, because with a signed char the bytes from 0x80 up would be negative, fall below
    // 0x20 and be escaped. As it is, UTF-8 text passes unchanged and a newline becomes \x0a.
    for (unsigned char ch : text) {
        if (ch < 0x20 || ch == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", ch);
            out += buf;
        } else {
            out += char(ch);
        }
    }
    return out;
}

namespace {
std::string formatBound(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}
}  // namespace

std::string readInteger(std::string_view what, std::string_view text, int64_t lo, int64_t hi, int64_t& out) {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    // from_chars reads the full length, so a NUL or anything after the digits
    // is left over and refused; it also reports overflow instead of clamping.
    auto r = std::from_chars(text.data(), end, v);
    if (text.empty() || r.ec != std::errc() || r.ptr != end || v < lo || v > hi)
        return std::string(what) + " expects a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
               ", got '" + printable(text) + "'";
    out = v;
    return "";
}

std::string readNumber(std::string_view what, std::string_view text, double lo, double hi, double& out) {
    double v = 0;
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, v, std::chars_format::general);
    // The isfinite test is needed beside the range: from_chars accepts "nan", and a NaN compares
    // false with both bounds, so the range test alone would let it through.
    if (text.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(v) || v < lo || v > hi)
        return std::string(what) + " expects a number from " + formatBound(lo) + " to " + formatBound(hi) + ", got '" +
               printable(text) + "'";
    out = v;
    return "";
}

std::string expectNoArguments(std::string_view command, const std::vector<std::string>& args) {
    if (args.empty()) return "";
    std::string joined;
    for (size_t i = 0; i < args.size(); ++i) joined += (i ? " " : "") + args[i];
    return std::string(command) + " takes no arguments, got '" + printable(joined) + "'";
}

}  // namespace tp
