/*
 * Builds one constant table of known controls on first use and answers lookups from it in both
 * directions. A path is lower-cased and looked up in a map to get its id, while an id indexes two
 * parallel vectors that hold the canonical path and the device. Ids therefore follow the order in
 * which the constructor adds names, and inserting a name in the middle renumbers every control
 * after it.
 */
#include "engine/input/control_paths.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace tp {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold.
    for (auto& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct Table {
    std::vector<std::string> paths;
    std::vector<DeviceKind> devices;
    std::unordered_map<std::string, ControlId> byLower;

    void add(DeviceKind d, const std::string& prefix, const std::string& name) {
        std::string p = prefix + name;
        // The id is read before the push, so it equals the index the path is about to take:
        // "<Keyboard>/a" gets 0 and "<Keyboard>/0", after 26 letters, gets 26.
        byLower.emplace(lower(p), ControlId(paths.size()));
        paths.push_back(p);
        devices.push_back(d);
    }

    Table() {
        const std::string kb = "<Keyboard>/";
        for (char c = 'a'; c <= 'z'; ++c) add(DeviceKind::Keyboard, kb, std::string(1, c));
        for (char c = '0'; c <= '9'; ++c) add(DeviceKind::Keyboard, kb, std::string(1, c));
        for (int i = 1; i <= 12; ++i) add(DeviceKind::Keyboard, kb, "f" + std::to_string(i));
        for (const char* n :
             {"space", "enter", "escape", "backspace", "tab", "leftArrow", "rightArrow", "upArrow", "downArrow",
              "leftShift", "rightShift", "leftCtrl", "rightCtrl", "leftAlt", "rightAlt", "leftMeta", "rightMeta",
              "capsLock", "minus", "equals", "leftBracket", "rightBracket", "backslash", "semicolon", "quote",
              "backquote", "comma", "period", "slash", "insert", "delete", "home", "end", "pageUp", "pageDown",
              "printScreen", "scrollLock", "pause", "numLock", "contextMenu", "numpadEnter", "numpadPlus",
              "numpadMinus", "numpadMultiply", "numpadDivide", "numpadPeriod", "numpadEquals"})
            add(DeviceKind::Keyboard, kb, n);
        for (char c = '0'; c <= '9'; ++c) add(DeviceKind::Keyboard, kb, std::string("numpad") + c);

        for (const char* n : {"leftButton", "rightButton", "middleButton", "forwardButton", "backButton"})
            add(DeviceKind::Mouse, "<Mouse>/", n);

        for (const char* n :
             {"buttonSouth", "buttonEast", "buttonWest", "buttonNorth", "leftShoulder", "rightShoulder",
              "leftTrigger", "rightTrigger", "start", "select", "leftStickPress", "rightStickPress", "dpad/up",
              "dpad/down", "dpad/left", "dpad/right", "leftStick/up", "leftStick/down", "leftStick/left",
              "leftStick/right", "rightStick/up", "rightStick/down", "rightStick/left", "rightStick/right"})
            add(DeviceKind::Gamepad, "<Gamepad>/", n);

        add(DeviceKind::Touchscreen, "<Touchscreen>/", "press");
    }
};

const Table& table() {
    static const Table t;
    return t;
}

}  // namespace

ControlId ControlPaths::find(std::string_view path) {
    auto& t = table();
    auto it = t.byLower.find(lower(path));
    return it == t.byLower.end() ? kNoControl : it->second;
}

// An id out of range, kNoControl included, yields the empty string, which is how canonical reports
// an unknown path.
const std::string& ControlPaths::path(ControlId id) {
    static const std::string none;
    auto& t = table();
    return id >= 0 && size_t(id) < t.paths.size() ? t.paths[size_t(id)] : none;
}

// Unlike path, this throws std::out_of_range for a bad id: kNoControl turns into a huge index that
// at() rejects.
DeviceKind ControlPaths::device(ControlId id) { return table().devices.at(size_t(id)); }

int ControlPaths::count() { return int(table().paths.size()); }

std::string ControlPaths::canonical(std::string_view p) { return path(find(p)); }

bool ControlPaths::hasPrefix(std::string_view p, std::string_view prefix) {
    // A prefix longer than the path cannot match; an empty one matches every path.
    if (prefix.size() > p.size()) return false;
    return lower(p.substr(0, prefix.size())) == lower(prefix);
}

const std::vector<std::string>& ControlPaths::all() { return table().paths; }

}  // namespace tp
