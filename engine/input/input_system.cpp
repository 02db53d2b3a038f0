/*
 * Translates SDL events into Input's queued control changes and adds the console commands that
 * drive input without hardware. Impl::onEvent() does the translation, giving each opened
 * controller its own source number so that unplugging one releases its holds alone. Virtual
 * gamepads are real SDL devices: setting a button or axis on one changes SDL's state, and
 * pumpEvents() brings the result back through onEvent() like any other controller. Nothing queued
 * here reaches actions until Input::update() runs at the frame start or deliverNow() flushes the
 * queue.
 */
#include "engine/input/input_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/console/console.h"
#include "engine/console/console_args.h"
#include "engine/core/application.h"
#include "engine/core/event_stream.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_action_asset.h"
#include "engine/events/event_pump.h"

namespace tp {

namespace {

// Triggers press at 0.5 and release below 0.375, the same thresholds as the stick directions in
// input.cpp.
constexpr float kTriggerPress = 0.5f, kTriggerRelease = 0.375f;

// Gives the key's part of a "<Keyboard>/..." path, or null for a key without one. Scancodes name
// physical positions, so "a" is the key where a US layout has A, whatever the user's layout prints
// there.
const char* scancodeName(SDL_Scancode sc) {
    // Built on the first call and kept for the rest of the run.
    static const std::map<SDL_Scancode, const char*> names = [] {
        std::map<SDL_Scancode, const char*> m;
        static const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
        for (int i = 0; i < 26; ++i) m[SDL_Scancode(SDL_SCANCODE_A + i)] = letters[i];
        // SDL numbers its digit scancodes 1 to 9 and then 0, on the main row and the keypad alike,
        // so "0" has to come last in both lists.
        static const char* digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
        for (int i = 0; i < 10; ++i) m[SDL_Scancode(SDL_SCANCODE_1 + i)] = digits[i];
        static const char* fkeys[] = {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
        for (int i = 0; i < 12; ++i) m[SDL_Scancode(SDL_SCANCODE_F1 + i)] = fkeys[i];
        static const char* numpad[] = {"numpad1", "numpad2", "numpad3", "numpad4", "numpad5",
                                       "numpad6", "numpad7", "numpad8", "numpad9", "numpad0"};
        for (int i = 0; i < 10; ++i) m[SDL_Scancode(SDL_SCANCODE_KP_1 + i)] = numpad[i];
        m[SDL_SCANCODE_SPACE] = "space";
        m[SDL_SCANCODE_RETURN] = "enter";
        m[SDL_SCANCODE_ESCAPE] = "escape";
        m[SDL_SCANCODE_BACKSPACE] = "backspace";
        m[SDL_SCANCODE_TAB] = "tab";
        m[SDL_SCANCODE_LEFT] = "leftArrow";
        m[SDL_SCANCODE_RIGHT] = "rightArrow";
        m[SDL_SCANCODE_UP] = "upArrow";
        m[SDL_SCANCODE_DOWN] = "downArrow";
        m[SDL_SCANCODE_LSHIFT] = "leftShift";
        m[SDL_SCANCODE_RSHIFT] = "rightShift";
        m[SDL_SCANCODE_LCTRL] = "leftCtrl";
        m[SDL_SCANCODE_RCTRL] = "rightCtrl";
        m[SDL_SCANCODE_LALT] = "leftAlt";
        m[SDL_SCANCODE_RALT] = "rightAlt";
        m[SDL_SCANCODE_LGUI] = "leftMeta";
        m[SDL_SCANCODE_RGUI] = "rightMeta";
        m[SDL_SCANCODE_CAPSLOCK] = "capsLock";
        m[SDL_SCANCODE_MINUS] = "minus";
        m[SDL_SCANCODE_EQUALS] = "equals";
        m[SDL_SCANCODE_LEFTBRACKET] = "leftBracket";
        m[SDL_SCANCODE_RIGHTBRACKET] = "rightBracket";
        m[SDL_SCANCODE_BACKSLASH] = "backslash";
        m[SDL_SCANCODE_SEMICOLON] = "semicolon";
        m[SDL_SCANCODE_APOSTROPHE] = "quote";
        m[SDL_SCANCODE_GRAVE] = "backquote";
        m[SDL_SCANCODE_COMMA] = "comma";
        m[SDL_SCANCODE_PERIOD] = "period";
        m[SDL_SCANCODE_SLASH] = "slash";
        m[SDL_SCANCODE_INSERT] = "insert";
        m[SDL_SCANCODE_DELETE] = "delete";
        m[SDL_SCANCODE_HOME] = "home";
        m[SDL_SCANCODE_END] = "end";
        m[SDL_SCANCODE_PAGEUP] = "pageUp";
        m[SDL_SCANCODE_PAGEDOWN] = "pageDown";
        m[SDL_SCANCODE_PRINTSCREEN] = "printScreen";
        m[SDL_SCANCODE_SCROLLLOCK] = "scrollLock";
        m[SDL_SCANCODE_PAUSE] = "pause";
        m[SDL_SCANCODE_NUMLOCKCLEAR] = "numLock";
        m[SDL_SCANCODE_APPLICATION] = "contextMenu";
        m[SDL_SCANCODE_KP_ENTER] = "numpadEnter";
        m[SDL_SCANCODE_KP_PLUS] = "numpadPlus";
        m[SDL_SCANCODE_KP_MINUS] = "numpadMinus";
        m[SDL_SCANCODE_KP_MULTIPLY] = "numpadMultiply";
        m[SDL_SCANCODE_KP_DIVIDE] = "numpadDivide";
        m[SDL_SCANCODE_KP_PERIOD] = "numpadPeriod";
        m[SDL_SCANCODE_KP_EQUALS] = "numpadEquals";
        return m;
    }();
    auto it = names.find(sc);
    return it == names.end() ? nullptr : it->second;
}

// Pairs an SDL button with the part of the path after "<Gamepad>/".
struct ButtonName {
    SDL_GameControllerButton button;
    const char* name;
};
// Used in both directions: gamepadControl() maps SDL events to paths and setVirtualControl() maps
// names to SDL buttons. A button missing here, such as the guide button, is ignored.
const ButtonName kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, "buttonSouth"},           {SDL_CONTROLLER_BUTTON_B, "buttonEast"},
    {SDL_CONTROLLER_BUTTON_X, "buttonWest"},            {SDL_CONTROLLER_BUTTON_Y, "buttonNorth"},
    {SDL_CONTROLLER_BUTTON_BACK, "select"},             {SDL_CONTROLLER_BUTTON_START, "start"},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, "leftStickPress"}, {SDL_CONTROLLER_BUTTON_RIGHTSTICK, "rightStickPress"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "leftShoulder"}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "rightShoulder"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, "dpad/up"},         {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "dpad/down"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "dpad/left"},     {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "dpad/right"},
};

ControlId gamepadControl(SDL_GameControllerButton b) {
    for (auto& e : kButtons)
        if (e.button == b) return ControlPaths::find(std::string("<Gamepad>/") + e.name);
    return kNoControl;
}

// Compares without regard to ASCII case. The casts matter because tolower() is undefined for a
// negative char.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Maps SDL's -32768..32767 to -1..1. Dividing by 32767 takes the lowest value slightly past -1, so
// that end is clamped.
float axisValue(Sint16 v) { return std::max(-1.f, float(v) / 32767.f); }

}  // namespace

struct InputSystem::Impl {
    // One opened controller. It owns the SDL handle, which is closed on removal or by the system's
    // destructor.
    struct Pad {
        SDL_GameController* controller = nullptr;
        // SDL's id for this connection. Unlike a device index, it does not shift when other
        // devices come and go.
        SDL_JoystickID instance = -1;
        int source = 0;
        // Whether a press was queued for the left (0) and right (1) trigger, which may be ahead of
        // what Input has delivered.
        bool triggerHeld[2] = {false, false};
        // Last position as [stick][x or y], up positive. SDL reports one axis per event while
        // queueStick() wants both, so the other one comes from here.
        float stick[2][2] = {{0, 0}, {0, 0}};
    };
    // A gamepad made by attachVirtualGamepad(). The slot is the number console users type; the
    // open joystick handle is what its buttons and axes are set through.
    struct Virtual {
        int slot;
        SDL_JoystickID instance;
        SDL_Joystick* joystick;
    };
    int handler = 0;
    bool joysticks = false;
    std::vector<Pad> pads;
    std::vector<Virtual> virtuals;
    // Counts up and is never reused: after slot 0 is detached, the next gamepad attached is slot
    // 1.
    int nextSlot = 0;
    // A controller that is plugged in again gets a new source, so a release still queued for its
    // old number cannot let go of the new one's buttons.
    int nextSource = kSourceGamepad0;

    // Finds an opened controller by instance id; null when it was never opened or has been closed.
    Pad* pad(SDL_JoystickID id) {
        for (auto& p : pads)
            if (p.instance == id) return &p;
        return nullptr;
    }

    // Takes a device index, which is good just for the moment, and turns it into the lasting
    // instance id that later events carry.
    void openController(int deviceIndex) {
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        // A controller announced twice is opened once, so it keeps one source and one handle.
        if (pad(id)) return;
        SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
        if (!gc) {
            Log::warning(std::string("input: cannot open game controller: ") + SDL_GetError());
            return;
        }
        Pad p;
        p.controller = gc;
        p.instance = id;
        p.source = nextSource++;
        pads.push_back(p);
        const char* name = SDL_GameControllerName(gc);
        Log::info(std::string("input: game controller connected: ") + (name ? name : "?"));
        if (EventStream::active()) EventStream::emit("gamepad_connected", {{"name", name ? name : ""}});
    }

    // Takes an instance id, not a device index, because that is what SDL's removal event carries.
    void closeController(SDL_JoystickID id) {
        auto it = std::find_if(pads.begin(), pads.end(), [&](auto& p) { return p.instance == id; });
        if (it == pads.end()) return;
        // Queued rather than done at once, so presses already waiting from this controller are
        // delivered before the release that ends them.
        Input::queueReleaseSource(it->source);
        SDL_GameControllerClose(it->controller);
        pads.erase(it);
        Log::info("input: game controller disconnected");
        if (EventStream::active()) EventStream::emit("gamepad_disconnected", nlohmann::json::object());
    }

    void onEvent(const SDL_Event& e) {
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat sends further key-down events for a key that is already held; they
                // are not new presses.
                if (e.key.repeat) break;
                const char* n = scancodeName(e.key.keysym.scancode);
                // A null name means the key has no control path, and the event is dropped.
                if (n) Input::queueControl(std::string("<Keyboard>/") + n, e.type == SDL_KEYDOWN, kSourceKeyboard);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Touches arrive as touches; their mouse echo would press "<Mouse>/leftButton".
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                const char* n = e.button.button == SDL_BUTTON_LEFT     ? "leftButton"
                                : e.button.button == SDL_BUTTON_RIGHT  ? "rightButton"
                                : e.button.button == SDL_BUTTON_MIDDLE ? "middleButton"
                                : e.button.button == SDL_BUTTON_X1     ? "backButton"
                                : e.button.button == SDL_BUTTON_X2     ? "forwardButton"
                                                                       : nullptr;
                if (n) Input::queueControl(std::string("<Mouse>/") + n, e.type == SDL_MOUSEBUTTONDOWN, kSourceMouse);
                break;
            }
            case SDL_MOUSEMOTION:
                // Motion that SDL synthesises from touch is skipped, since the finger events
                // already report it as touch drag.
                if (e.motion.which != SDL_TOUCH_MOUSEID) Input::queueMouseDelta(float(e.motion.xrel), float(e.motion.yrel));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
                // Every finger acts as its own source of the one touch control, so it stays
                // pressed until the last finger lifts. Finger id 3 becomes source 1003, well above
                // the controller sources counted from 16.
                Input::queueControl("<Touchscreen>/press", e.type == SDL_FINGERDOWN,
                                    1000 + int(e.tfinger.fingerId & 0xffff));
                break;
            case SDL_FINGERMOTION:
                // SDL gives finger motion as a fraction of the window. Scaled to pixels, a dx of
                // 0.1 on a 1280 wide screen is 128 pixels, which Input then turns into 12.8 axis
                // units.
                Input::queueTouchDelta(e.tfinger.dx * float(Screen::width()), e.tfinger.dy * float(Screen::height()));
                break;
            case SDL_JOYDEVICEADDED:
                // Reports joysticks that SDL cannot treat as game controllers. Those it can are
                // opened by the controller event below.
                if (!SDL_IsGameController(e.jdevice.which)) {
                    char guid[64];
                    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(e.jdevice.which), guid, sizeof guid);
                    const char* name = SDL_JoystickNameForIndex(e.jdevice.which);
                    Log::warning(std::string("input: no controller mapping for '") + (name ? name : "?") + "' (" +
                                 guid + "); add one to gamecontrollerdb.txt in the data folder");
                }
                break;
            // The same field has two meanings: a device index when a controller is added, an
            // instance id when one is removed.
            case SDL_CONTROLLERDEVICEADDED: openController(e.cdevice.which); break;
            case SDL_CONTROLLERDEVICEREMOVED: closeController(e.cdevice.which); break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                Pad* p = pad(e.cbutton.which);
                ControlId c = gamepadControl(SDL_GameControllerButton(e.cbutton.button));
                // Skipped when the controller is not open or the button has no path.
                if (p && c != kNoControl) Input::queueControl(c, e.type == SDL_CONTROLLERBUTTONDOWN, p->source);
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                Pad* p = pad(e.caxis.which);
                if (!p) break;
                float v = axisValue(e.caxis.value);
                switch (e.caxis.axis) {
                    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
                        // Example: a raw value of 20000 is 0.61 and presses, 15000 is 0.46 and
                        // changes nothing, and 12000 is 0.37 and releases. Movement between the
                        // two events is not queued, so the control keeps the value it was pressed
                        // with.
                        int t = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1;
                        ControlId c = ControlPaths::find(t == 0 ? "<Gamepad>/leftTrigger" : "<Gamepad>/rightTrigger");
                        // A press point with hysteresis, so a trigger resting near it does not chatter.
                        if (!p->triggerHeld[t] && v >= kTriggerPress) {
                            p->triggerHeld[t] = true;
                            Input::queueControl(c, true, p->source, v);
                        } else if (p->triggerHeld[t] && v < kTriggerRelease) {
                            p->triggerHeld[t] = false;
                            Input::queueControl(c, false, p->source, 0);
                        }
                        break;
                    }
                    case SDL_CONTROLLER_AXIS_LEFTX: p->stick[0][0] = v; Input::queueStick(0, v, p->stick[0][1], p->source); break;
                    // SDL's y axis grows downwards; the sign is flipped here so that the rest of
                    // the input code can take up as positive.
                    case SDL_CONTROLLER_AXIS_LEFTY: p->stick[0][1] = -v; Input::queueStick(0, p->stick[0][0], -v, p->source); break;
                    case SDL_CONTROLLER_AXIS_RIGHTX: p->stick[1][0] = v; Input::queueStick(1, v, p->stick[1][1], p->source); break;
                    case SDL_CONTROLLER_AXIS_RIGHTY: p->stick[1][1] = -v; Input::queueStick(1, p->stick[1][0], -v, p->source); break;
                    default: break;
                }
                break;
            }
            default: break;
        }
    }
};

// Clears the world's input state, starts SDL's controller support and hooks into the event pump.
// Without controller support the handler is still added, so keyboard, mouse and touch go on
// working.
InputSystem::InputSystem(World& world) : impl_(std::make_unique<Impl>()), world_(world) {
    WorldScope scope(world_);
    Input::reset();
    // Controllers keep reporting while the window is unfocused or absent (headless runs).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0) {
        // Tells the destructor that there is a subsystem to quit, and attachVirtualGamepad() that
        // it may proceed.
        impl_->joysticks = true;
        // Mappings beyond SDL's built-in database, for controllers it does not know.
        std::string db = joinPath(Application::dataPath(), "gamecontrollerdb.txt");
        // The file is optional: its absence is silent, and a warning appears when it exists but
        // cannot be read.
        if (fileExists(db) && SDL_GameControllerAddMappingsFromFile(db.c_str()) < 0)
            Log::warning(std::string("input: cannot read ") + db + ": " + SDL_GetError());
    } else {
        Log::warning(std::string("input: game controllers unavailable: ") + SDL_GetError());
    }
    // Device events reach this world's input, whichever world is running.
    Impl* impl = impl_.get();
    World* w = &world_;
    // The handler keeps raw pointers to the Impl and the world, so it must be removed before
    // either goes away; the destructor does that.
    impl_->handler = EventPump::addHandler([impl, w](const SDL_Event& e) {
        WorldScope scope(*w);
        impl->onEvent(e);
    });
}

// Takes things down in dependency order: the event handler first, then the open handles, then the
// devices, and the SDL subsystem after them.
InputSystem::~InputSystem() {
    // Input's functions act on the current world, so this one has to be current while its state is
    // cleared.
    WorldScope scope(world_);
    // Input::reset() leaves the capture queries in place, so they are cleared separately.
    Input::setKeyboardCaptured(nullptr);
    Input::setMouseCaptured(nullptr);
    EventPump::removeHandler(impl_->handler);
    for (auto& v : impl_->virtuals) {
        SDL_JoystickClose(v.joystick);
    }
    for (auto& p : impl_->pads) SDL_GameControllerClose(p.controller);
    if (impl_->joysticks) {
        // Detaching by device index: find each virtual device still attached.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    }
    Input::reset();
}

// Uses unscaled time, so rebinding waits do not stretch or stop with the game's time scale.
void InputSystem::frameStart(World& world) { Input::update(world.time().unscaledTime); }

// Polls for every registered handler, not just this system's. For input it fills the queue but
// delivers nothing.
void InputSystem::pumpEvents() { EventPump::poll(); }

// Creates an SDL joystick that looks like a standard controller and returns its slot, or -1 on
// failure. It does not open the controller side itself: that happens in openController() once the
// events are pumped.
int InputSystem::attachVirtualGamepad() {
    if (!impl_->joysticks) return -1;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Axes and buttons are laid out in SDL's own controller order, so setVirtualControl() can pass
    // the SDL enum values straight through as indices.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    // One bit per axis: with SDL's six controller axes this is 63. The button mask below works the
    // same way.
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.button_mask = (1u << (SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1)) - 1;
    desc.name = "tetrapod virtual gamepad";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        Log::error(std::string("input: cannot attach a virtual gamepad: ") + SDL_GetError());
        return -1;
    }
    SDL_Joystick* js = SDL_JoystickOpen(index);
    if (!js) {
        Log::error(std::string("input: cannot open the virtual gamepad: ") + SDL_GetError());
        // Without an open handle the device could not be driven, so it is not left attached.
        SDL_JoystickDetachVirtual(index);
        return -1;
    }
    // Neutral triggers rest at the axis minimum.
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    int slot = impl_->nextSlot++;
    impl_->virtuals.push_back({slot, SDL_JoystickInstanceID(js), js});
    return slot;
}

// Closes and detaches one virtual gamepad; false for an unknown slot or when SDL refuses. Its
// holds are released later, when the removal event is pumped and closeController() queues the
// release.
bool InputSystem::detachVirtualGamepad(int slot) {
    auto& vs = impl_->virtuals;
    auto it = std::find_if(vs.begin(), vs.end(), [&](auto& v) { return v.slot == slot; });
    if (it == vs.end()) return false;
    // Copied before the erase, as the entry is gone by the time the device is searched for.
    SDL_JoystickID id = it->instance;
    SDL_JoystickClose(it->joystick);
    vs.erase(it);
    // SDL detaches by device index, which may have changed since the attach, so the current one is
    // looked up by instance id.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) return SDL_JoystickDetachVirtual(i) == 0;
    return false;
}

// Sets a button or axis on the virtual device. Names ignore case and may carry the "<Gamepad>/"
// prefix; the prefix itself must be spelt exactly. The change becomes an input event at the next
// pump.
bool InputSystem::setVirtualControl(int slot, const std::string& name, float value, std::string& error) {
    auto& vs = impl_->virtuals;
    auto it = std::find_if(vs.begin(), vs.end(), [&](auto& v) { return v.slot == slot; });
    if (it == vs.end()) {
        error = "no virtual gamepad " + std::to_string(slot);
        return false;
    }
    std::string n = name;
    // Searching from position 0 matches the prefix at the start alone; it is 10 characters long.
    if (n.rfind("<Gamepad>/", 0) == 0) n = n.substr(10);
    // Buttons are tried first and count as pressed from 0.5 up, so a button can be set with an
    // axis value as well.
    for (auto& b : kButtons)
        if (sameName(b.name, n)) return SDL_JoystickSetVirtualButton(it->joystick, b.button, value >= 0.5f) == 0;
    struct AxisName { const char* name; int axis; bool trigger; bool invert; } axes[] = {
        {"leftTrigger", SDL_CONTROLLER_AXIS_TRIGGERLEFT, true, false},
        {"rightTrigger", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, true, false},
        {"leftStick/x", SDL_CONTROLLER_AXIS_LEFTX, false, false},
        {"leftStick/y", SDL_CONTROLLER_AXIS_LEFTY, false, true},
        {"rightStick/x", SDL_CONTROLLER_AXIS_RIGHTX, false, false},
        {"rightStick/y", SDL_CONTROLLER_AXIS_RIGHTY, false, true},
    };
    // Not a button, so try the axes. A press sends 1 and a release 0, so "press leftTrigger" pulls
    // the trigger fully.
    for (auto& a : axes) {
        if (!sameName(a.name, n)) continue;
        // Triggers have no negative side: -0.5 becomes 0 for a trigger but stays -0.5 for a stick.
        // A trigger value of 0 then maps to -32768 and 1 to 32767, while leftStick/y at 1 maps to
        // -32767, which onEvent() turns back into up.
        float v = std::clamp(value, a.trigger ? 0.f : -1.f, 1.f);
        // Virtual triggers span the whole axis range; up on a stick is negative in SDL.
        float raw = a.trigger ? v * 65535.f - 32768.f : (a.invert ? -v : v) * 32767.f;
        return SDL_JoystickSetVirtualAxis(it->joystick, a.axis, Sint16(std::lround(raw))) == 0;
    }
    error = "no gamepad control '" + name + "'";
    return false;
}

int InputSystem::virtualGamepadCount() const { return int(impl_->virtuals.size()); }

// Virtual gamepads are included once their added event has been pumped and the controller opened,
// so one virtual gamepad with no hardware counts as 1 here and 1 in virtualGamepadCount().
int InputSystem::gamepadCount() const { return int(impl_->pads.size()); }

namespace {

// "Map/Action" names the control of the first live action of that name
// (enabled maps first), preferring its keyboard, then mouse, then gamepad binding.
ControlId resolveTarget(const std::string& target, std::string& error) {
    // A leading '<' marks a control path, which is looked up as it stands without consulting any
    // action.
    if (!target.empty() && target[0] == '<') {
        ControlId c = ControlPaths::find(target);
        if (c == kNoControl) error = "unknown control path '" + target + "'";
        return c;
    }
    // A bare action name is refused, although findAction() would accept one; the map has to be
    // given too.
    if (target.find('/') == std::string::npos) {
        error = "expected a control path (<Keyboard>/q) or Map/Action, got '" + target + "'";
        return kNoControl;
    }
    InputAction* found = nullptr;
    // The first pass accepts enabled actions and the second takes whatever exists, so a disabled
    // action in an older asset does not hide an enabled one of the same name.
    for (int pass = 0; pass < 2 && !found; ++pass)
        for (auto* asset : Input::liveAssets()) {
            InputAction* a = asset->findAction(target);
            if (a && (pass == 1 || a->enabled())) {
                found = a;
                break;
            }
        }
    if (!found) {
        error = "no action '" + target + "'";
        return kNoControl;
    }
    // The device loop is the outer one, so device preference beats binding order: with
    // "<Gamepad>/buttonSouth" listed before "<Keyboard>/space", the result is space.
    for (DeviceKind d : {DeviceKind::Keyboard, DeviceKind::Mouse, DeviceKind::Gamepad})
        for (auto& b : found->bindings()) {
            // A composite has no single control, and pressing one part would stand for just one of
            // its directions or keys, so both are passed over.
            if (b.isComposite || b.isPartOfComposite) continue;
            // Uses the effective path, so a rebound action is pressed through its override.
            ControlId c = ControlPaths::find(b.effectivePath());
            if (c != kNoControl && ControlPaths::device(c) == d) return c;
        }
    error = "action '" + target + "' has no plain control binding";
    return kNoControl;
}

// Console reach of the virtual controllers and of one frame's mouse motion.
constexpr int64_t kMaxGamepadSlot = 15;
constexpr double kMaxMouseDelta = 100000;

}  // namespace

// Adds the input system to the world and registers the commands. The returned pointer is not owned
// by the caller, and the command handlers keep it and the console's address, so both must outlive
// their use.
InputSystem* installInput(World& world, Console& console) {
    InputSystem* sys = world.addSystem(std::make_unique<InputSystem>(world));
    WorldScope scope(world);
    Console* con = &console;

    // Builds the handler for both press and release. Handlers return "" on success and the error
    // text otherwise.
    auto pressCmd = [](bool pressed) {
        return [pressed](const Console::Args& a) -> std::string {
            if (a.size() != 1) return "expected one control path or Map/Action";
            std::string err;
            ControlId c = resolveTarget(a[0], err);
            if (c == kNoControl) return err;
            // The console is a source of its own: the hold lasts until the console releases it,
            // whatever the real key does, and keyboard capture does not apply.
            Input::deliverNow(c, pressed, kSourceConsole);
            return "";
        };
    };
    console.registerCommand("press", "press PATH|Map/Action", "holds a control down (delivered at once)", pressCmd(true));
    console.registerCommand("release", "release PATH|Map/Action", "lets a held control go", pressCmd(false));
    console.registerCommand("tap", "tap PATH|Map/Action", "presses, runs one frame, releases",
                            [con](const Console::Args& a) -> std::string {
                                if (a.size() != 1) return "expected one control path or Map/Action";
                                std::string err;
                                ControlId c = resolveTarget(a[0], err);
                                if (c == kNoControl) return err;
                                // The control is resolved once and used for both halves, so a
                                // rebinding or map change during the frame in between cannot make
                                // the release go to a different control.
                                Input::deliverNow(c, true, kSourceConsole);
                                con->runFrames(1);
                                Input::deliverNow(c, false, kSourceConsole);
                                return "";
                            });
    console.registerCommand(
        "gamepad", "gamepad attach|detach [N]|press NAME [N]|release NAME [N]|axis NAME VALUE [N]|list",
        "a virtual game controller through SDL (NAME: buttonSouth, dpad/left, leftTrigger, leftStick/x...)",
        [sys, con](const Console::Args& a) -> std::string {
            if (a.size() < 1) return "expected attach, detach, press, release, axis or list";
            const std::string& sub = a[0];
            // "" when the optional slot at i is absent or fits, else the range error.
            auto slotArg = [&](size_t i, int& slot) -> std::string {
                slot = 0;
                // Left out, the slot is 0, the first gamepad attached.
                if (a.size() <= i) return "";
                int64_t v = 0;
                std::string e = readInteger("gamepad " + sub + " N", a[i], 0, kMaxGamepadSlot, v);
                slot = int(v);
                return e;
            };
            int slot = 0;
            if (sub == "attach") {
                if (a.size() != 1) return "attach takes no arguments";
                int s = sys->attachVirtualGamepad();
                if (s < 0) return "cannot attach a virtual gamepad";
                sys->pumpEvents();  // the controller opens through SDL's hot-plug event
                con->reply("gamepad " + std::to_string(s));
                return "";
            }
            if (sub == "detach") {
                if (a.size() > 2) return "expected: gamepad detach [N]";
                if (auto e = slotArg(1, slot); !e.empty()) return e;
                if (!sys->detachVirtualGamepad(slot)) return "no virtual gamepad " + std::to_string(slot);
                // Lets the removal event arrive now, so the controller is closed and the release
                // of its holds is queued before the command returns.
                sys->pumpEvents();
                return "";
            }
            if (sub == "list") {
                if (a.size() != 1) return "list takes no arguments";
                con->reply(std::to_string(sys->gamepadCount()) + " controllers, " +
                           std::to_string(sys->virtualGamepadCount()) + " virtual");
                return "";
            }
            std::string err;
            if (sub == "press" || sub == "release") {
                if (a.size() < 2 || a.size() > 3) return "expected: gamepad " + sub + " NAME [N]";
                if (auto e = slotArg(2, slot); !e.empty()) return e;
                if (!sys->setVirtualControl(slot, a[1], sub == "press" ? 1.f : 0.f, err)) return err;
                // This turns the new device state into queued changes. Actions see them at the
                // next delivery, unlike the plain press command, which delivers at once.
                sys->pumpEvents();
                return "";
            }
            if (sub == "axis") {
                if (a.size() < 3 || a.size() > 4) return "expected: gamepad axis NAME VALUE [N]";
                double v = 0;
                // The range admits negative values for sticks; setVirtualControl() raises them to
                // 0 for a trigger.
                if (auto e = readNumber("gamepad axis VALUE", a[2], -1, 1, v); !e.empty()) return e;
                if (auto e = slotArg(3, slot); !e.empty()) return e;
                if (!sys->setVirtualControl(slot, a[1], float(v), err)) return err;
                sys->pumpEvents();
                return "";
            }
            return "unknown gamepad command '" + sub + "'";
        });
    console.registerCommand("mouse", "mouse move DX DY", "mouse motion in pixels, read as the next frame's Mouse X/Y",
                            [](const Console::Args& a) -> std::string {
                                if (a.size() != 3 || a[0] != "move") return "expected: mouse move DX DY";
                                double dx = 0, dy = 0;
                                if (auto e = readNumber("mouse move DX", a[1], -kMaxMouseDelta, kMaxMouseDelta, dx);
                                    !e.empty())
                                    return e;
                                if (auto e = readNumber("mouse move DY", a[2], -kMaxMouseDelta, kMaxMouseDelta, dy);
                                    !e.empty())
                                    return e;
                                // Goes straight to Input's queue and not through SDL. DX 50 adds 5
                                // to Mouse X, and a positive DY means down, so it lowers Mouse Y.
                                // Both numbers are checked first, so a bad DY queues no motion.
                                Input::queueMouseDelta(float(dx), float(dy));
                                return "";
                            });
    console.registerCommand("axis", "axis NAME", "replies with an input axis (\"Mouse X\", Horizontal...)",
                            [con](const Console::Args& a) -> std::string {
                                // Must list the same names as Input::getAxis(). Checking here,
                                // with exact case, answers a typo in the console instead of
                                // logging an error from getAxis().
                                static const char* known[] = {"Mouse X", "Mouse Y", "Horizontal", "Vertical",
                                                              "RightStick X", "RightStick Y", "Touch X", "Touch Y"};
                                if (a.size() != 1) return "expected one axis name";
                                if (std::find_if(std::begin(known), std::end(known),
                                                 [&](const char* k) { return a[0] == k; }) == std::end(known))
                                    return "no axis named '" + a[0] + "'";
                                con->reply(std::to_string(Input::getAxis(a[0])));
                                return "";
                            });
    return sys;
}

}  // namespace tp
