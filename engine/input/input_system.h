#pragma once
// The input module in the frame: SDL devices (keyboard, mouse, game controllers
// with hot-plug and SDL's mapping database, touch) feed tp::Input, whose queue
// is delivered in frameStart. installInput also adds the console commands
// press/release/tap/gamepad/mouse/axis.

#include <memory>

#include "engine/core/world.h"

namespace tp {

class Console;

class InputSystem : public System {
public:
    explicit InputSystem(World& world);
    ~InputSystem() override;
    void frameStart(World& world) override;

    // A virtual game controller through SDL's own joystick path; -1 on failure.
    int attachVirtualGamepad();
    bool detachVirtualGamepad(int slot);
    // Button or axis by its control name ("buttonSouth", "dpad/left", "leftTrigger",
    // "leftStick/x"...); value 0..1 for buttons and triggers, -1..1 for sticks.
    bool setVirtualControl(int slot, const std::string& name, float value, std::string& error);
    int virtualGamepadCount() const;
    int gamepadCount() const;
    // Pumps SDL's queue now (tests without a Runtime).
    void pumpEvents();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    World& world_;
};

// Adds the InputSystem to the world and the input commands to the console.
InputSystem* installInput(World& world, Console& console);

}  // namespace tp
