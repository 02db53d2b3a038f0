#pragma once
// The bus of device control changes. The input module publishes every press
// and release of a control (from real devices and from the console) here, in
// the order they happened; the action maps and the widget navigation both
// listen, so a console "press" reaches menus exactly like a key. One bus per
// world; the overloads without a world use the current one.

#include <functional>
#include <string>

namespace tp {

struct ControlEvent {
    std::string path;  // "<Keyboard>/downArrow", "<Gamepad>/dpad/down", "<Mouse>/leftButton"
    bool pressed = false;
    float value = 0;   // 1 pressed, 0 released; analogue controls their level
};

class World;

class ControlEvents {
public:
    using Listener = std::function<void(const ControlEvent&)>;
    static int addListener(Listener l);
    static void removeListener(int id);
    static void publish(const ControlEvent& e);
    static int addListener(World& world, Listener l);
    static void removeListener(World& world, int id);
    static void publish(World& world, const ControlEvent& e);
};

}  // namespace tp
