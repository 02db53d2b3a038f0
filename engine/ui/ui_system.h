#pragma once
// The widget system of a world: after lateUpdate it lays every Canvas out and
// fills the frame's draw list; it turns device controls (navigation, submit),
// typed text and pointer events into widget actions. Works headless: layout,
// selection, fields and events need no window, and the draw list is plain data.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/ui/console_window.h"
#include "engine/ui/event_system.h"

union SDL_Event;

namespace tp {

class Console;
struct ControlEvent;
class UiDrawBuilder;

class UiSystem : public System {
public:
    UiSystem();
    ~UiSystem() override;

    // Adds the widget system to a world (once); `console` (optional) gets the
    // widget commands and the in-game console window.
    static UiSystem& install(World& world, Console* console);
    static UiSystem* of(World& world);

    EventSystem& eventSystem() { return events_; }
    ConsoleWindow* consoleWindow() { return window_.get(); }

    // True while typed keys belong to the interface: an input field is being
    // edited or the console window is open. Game input should ignore the
    // keyboard then. `keyboardCapturedIn` answers false for a world without widgets.
    bool keyboardCaptured() const;
    static bool keyboardCapturedIn(World& world);
    // Asked once per mouse button press the game's input receives: true when
    // that press (a left button from the platform) landed on a widget, which
    // took it, so the game should not act on it too.
    bool takeMousePress(const std::string& path);
    static bool mouseCapturedIn(World& world, const std::string& path);

    // Lays every canvas out now (the frame does this after lateUpdate).
    void layout(World& world);
    void relayout() {
        if (world_) layout(*world_);
    }

    // Device input. Control paths compare case-insensitively.
    void handleControl(const ControlEvent& e);
    void handleSdlEvent(const SDL_Event& e);
    // Typed text, as from the platform's text input.
    void textInput(const std::string& utf8);

    void frameStart(World&) override;
    void afterUpdate(World&) override;
    void frameEnd(World&) override;
    void sceneUnloading(World&) override;

    // Called when the system goes away (unhooks platform listeners).
    void setDetach(std::function<void()> fn) { detach_ = std::move(fn); }

    // Whether the last layout built a draw list (false only before the first).
    uint64_t layoutCount() const { return layouts_; }

private:
    void registerCommands(Console& c);
    void navKey(MoveDirection d, bool pressed);
    void editKey(const std::string& key);
    bool overConsole(float screenY) const;  // a press there belongs to the open console window

    World* world_ = nullptr;
    EventSystem events_;
    std::unique_ptr<ConsoleWindow> window_;
    int controlListener_ = 0;
    std::function<void()> detach_;
    uint64_t layouts_ = 0;
    // Held navigation direction and when it repeats next (real time).
    int heldDir_ = -1;
    double nextRepeat_ = 0;
    float stickX_ = 0, stickY_ = 0;
    bool textInputOn_ = true;  // SDL starts with text input on
    std::map<std::string, int> early_;  // keys applied from platform events; their control events are skipped
    int widgetMousePresses_ = 0;  // platform left-button presses on widgets, not yet asked about by the input
    bool dropToggleText_ = false;  // the console key's own character is still to come as typed text
};

}  // namespace tp
