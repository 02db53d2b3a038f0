#pragma once
// The input state of the current world (each world has its own): control changes from devices and the console
// are queued and delivered between frames (InputSystem::frameStart calls
// update()), in the order they happened, to the control state, the rebinding
// operations, every live action asset and then the tp::ControlEvents bus.
//
// Plain axes for cameras: "Mouse X", "Mouse Y" (this frame's mouse motion,
// 0.1 per pixel, up positive), "Horizontal", "Vertical" (arrows and A/D, W/S
// as -1/0/1, or the left stick, whichever is larger), "RightStick X",
// "RightStick Y" (the right stick, up positive) and "Touch X", "Touch Y" (this
// frame's touch drag, 0.1 per pixel). Sticks have a dead zone of 0.19; values
// are not smoothed.

#include <functional>
#include <string>
#include <vector>

#include "engine/input/control_paths.h"

namespace tp {

class InputActionAsset;
class RebindingOperation;
struct InputState;

// Who holds a control: presses from several sources of one path add up, and
// the path reads released only once every source let go.
enum InputSource : int { kSourceKeyboard = 0, kSourceMouse = 1, kSourceConsole = 2, kSourceTouch = 3, kSourceGamepad0 = 16 };

class Input {
public:
    // Queues a change of a control; false for an unknown path.
    static bool queueControl(const std::string& path, bool pressed, int source, float value = -1);
    static void queueControl(ControlId control, bool pressed, int source, float value = -1);
    static void queueMouseDelta(float dx, float dy);
    static void queueTouchDelta(float dx, float dy);
    // Stick axes: stick 0 left, 1 right; x right positive, y up positive, -1..1.
    static void queueStick(int stick, float x, float y, int source);

    // Delivers everything queued, then finishes due rebinding waits. `now` is
    // real time in seconds.
    static void update(double now);
    // Delivers one change at once, after whatever is queued (console commands
    // run between frames).
    static void deliverNow(ControlId control, bool pressed, int source, float value = -1);
    // Releases every control held by this source (a gamepad unplugged), in
    // its turn among the queued changes.
    static void queueReleaseSource(int source);
    // The live action assets, in creation order (console lookups).
    static const std::vector<InputActionAsset*>& liveAssets();
    // Forgets all state and queued events (a new runtime).
    static void reset();
    // Asked for every keyboard press: while it answers true (a text field or
    // the console window is being typed into) the keyboard's presses reach
    // only the tp::ControlEvents bus, not actions, rebinding or control state.
    // Console-sourced presses are not affected. Empty: never captured.
    static void setKeyboardCaptured(std::function<bool()> query);
    // The same for the mouse's button presses, asked with the control's path:
    // while it answers true (the press landed on an on-screen widget) the
    // press and its release reach only the bus. Empty: never captured.
    static void setMouseCaptured(std::function<bool(const std::string& path)> query);

    static bool isPressed(ControlId control);
    static bool isPressed(const std::string& path);
    static float value(ControlId control);
    static float getAxis(const std::string& name);
    static float getAxisRaw(const std::string& name) { return getAxis(name); }
    static double now();

private:
    friend class InputActionAsset;
    friend class RebindingOperation;
    static void registerAsset(InputActionAsset* a);
    static void unregisterAsset(InputActionAsset* a);
    static void registerRebinding(RebindingOperation* r);
    static void unregisterRebinding(RebindingOperation* r);
};

}  // namespace tp
