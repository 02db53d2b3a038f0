#pragma once
// The control paths the input platform knows: "<Keyboard>/q", "<Mouse>/leftButton",
// "<Gamepad>/dpad/left"... Every path maps to a small integer id so bindings
// match events without string compares. Paths compare case-insensitively and
// are reported in their canonical spelling.

#include <string>
#include <string_view>
#include <vector>

namespace tp {

enum class DeviceKind { Keyboard, Mouse, Gamepad, Touchscreen };

using ControlId = int;
constexpr ControlId kNoControl = -1;

class ControlPaths {
public:
    // kNoControl for a path that names no known control.
    static ControlId find(std::string_view path);
    static const std::string& path(ControlId id);
    static DeviceKind device(ControlId id);
    static int count();
    // Canonical spelling of a known path, or "" when unknown.
    static std::string canonical(std::string_view path);
    // True when `path` starts with `prefix` ("<Mouse>" matches every mouse control).
    static bool hasPrefix(std::string_view path, std::string_view prefix);
    // Every known path (for the console's help and for tests).
    static const std::vector<std::string>& all();
};

}  // namespace tp
