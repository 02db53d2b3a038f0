/*
 * Turns queued device changes into control state, action callbacks, rebinding input and bus events
 * for the world that is current. Callers append to one queue, and update() or deliverNow() replays
 * it in order through deliver(), which tracks the sources holding a control and tells actions of a
 * change only when the first source presses or the last one lets go. Sticks take the same route as
 * four direction buttons, and their raw positions are kept for getAxis(). Assets and rebinding
 * operations are raw pointers in lists that handlers may change, so the loops that run handlers
 * work on copies.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/core/control_events.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_action_asset.h"
#include "engine/input/input_action_map.h"
#include "engine/input/rebinding_operation.h"

namespace tp {

// The platform's internal entry points into actions and rebinding operations.
struct InputDispatch {
    static void control(InputAction& a, ControlId c, bool pressed, float v, const std::string& path) {
        a.handleControl(c, pressed, v, path);
    }
    static bool rebind(RebindingOperation& op, const std::string& path, float v, double now) {
        return op.controlPressed(path, v, now);
    }
    static void poll(RebindingOperation& op, double now) { op.poll(now); }
    // Reads and clears the flag in one step, so enabling a map leads to one initial check and not
    // one per frame.
    static bool takeInitialCheck(InputActionMap& m) {
        bool pending = m.pendingInitialCheck_;
        m.pendingInitialCheck_ = false;
        return pending;
    }
    static void initialState(InputAction& a) { a.applyInitialState(); }
};

namespace {

constexpr float kPointerScale = 0.1f;  // axis units per pixel
constexpr float kDeadZone = 0.19f;
// A stick direction presses at 0.5 and lets go below 0.375; the gap keeps a stick resting near one
// value from flickering.
constexpr float kStickPress = 0.5f, kStickRelease = 0.375f;

// One record serves every kind: x and y hold a pixel delta for Mouse and Touch but a position for
// Stick, and Release uses just the source.
struct Queued {
    enum Kind { Control, Mouse, Touch, Stick, Release } kind;
    ControlId control = kNoControl;
    bool pressed = false;
    int source = 0;
    float value = 0, x = 0, y = 0;
    int stick = 0;
};

// Last raw position of one stick of one source, before the dead zone, so two controllers do not
// overwrite each other.
struct StickState {
    int source;
    int stick;
    float x = 0, y = 0;
};

}  // namespace

// The input state of one world (its context): control state, queue, live
// assets and rebinding operations.
struct InputState {
    std::vector<std::vector<int>> holders;  // per control: the sources holding it
    std::vector<float> values;
    std::vector<char> consumed;  // per control: its press went to a rebinding
    std::vector<char> captured;  // per control: its keyboard press went only to the bus
    std::function<bool()> keyboardCaptured;
    std::function<bool(const std::string&)> mouseCaptured;
    std::vector<Queued> queue;
    std::vector<InputActionAsset*> assets;
    std::vector<RebindingOperation*> rebinds;
    std::vector<StickState> sticks;
    float mouseX = 0, mouseY = 0, touchX = 0, touchY = 0;  // this frame's deltas
    std::set<std::string> unknownAxes;
    double now = 0;

    InputState() { resetControls(); }
    ~InputState() {
        // Assets and operations that outlive their world must not reach back.
        for (auto* a : assets) a->input_ = nullptr;
        for (auto* r : rebinds) r->input_ = nullptr;
    }
    // Sizes the arrays by the number of known paths, so a ControlId indexes them directly.
    void resetControls() {
        holders.assign(size_t(ControlPaths::count()), {});
        consumed.assign(size_t(ControlPaths::count()), 0);
        captured.assign(size_t(ControlPaths::count()), 0);
        values.assign(size_t(ControlPaths::count()), 0.f);
    }
};

namespace {

// The caller's current world decides which state the static Input functions touch.
InputState& st() { return currentContext<InputState>(); }

template <class T>
bool contains(const std::vector<T*>& v, T* p) {
    return std::find(v.begin(), v.end(), p) != v.end();
}

// Applies one change from one source. If Q is pressed on the keyboard and then from the console,
// the second press and the first release tell actions nothing; the last release does. A negative
// value stands for a plain button and is stored as 1.
void deliver(ControlId control, bool pressed, int source, float value) {
    auto& s = st();
    if (control < 0 || size_t(control) >= s.holders.size()) return;
    if (source == kSourceKeyboard || source == kSourceMouse) {
        // Typing into a field or the console, or clicking a widget: the
        // widgets still see the control (on the bus), the game does not, and
        // its release goes the same way.
        char& cap = s.captured[size_t(control)];
        // Asked only for a new press: the mouse's answer is used up by asking.
        auto capturing = [&] {
            return source == kSourceKeyboard ? s.keyboardCaptured && s.keyboardCaptured()
                                             : s.mouseCaptured && s.mouseCaptured(ControlPaths::path(control));
        };
        if (pressed && !cap && capturing()) {
            auto& h0 = s.holders[size_t(control)];
            // A press from a source that already holds the control is not captured: its release
            // would then go to the bus alone and leave the source in holders.
            if (std::find(h0.begin(), h0.end(), source) == h0.end()) {
                cap = 1;
                ControlEvents::publish(ControlEvent{ControlPaths::path(control), true, value < 0 ? 1.f : value});
                return;
            }
        } else if (cap) {
            if (!pressed) {
                cap = 0;
                ControlEvents::publish(ControlEvent{ControlPaths::path(control), false, 0.f});
            }
            return;
        }
    }
    auto& h = s.holders[size_t(control)];
    bool was = !h.empty();
    auto it = std::find(h.begin(), h.end(), source);
    if (pressed) {
        // A repeated press from the same source can raise the stored value but reports nothing,
        // and does not add a second hold that one release could not undo.
        if (it != h.end()) {
            s.values[size_t(control)] = std::max(s.values[size_t(control)], value < 0 ? 1.f : value);
            return;
        }
        h.push_back(source);
    } else {
        if (it == h.end()) return;
        h.erase(it);
    }
    bool now = !h.empty();
    float v = now ? (value < 0 ? 1.f : value) : 0.f;
    s.values[size_t(control)] = v;
    if (was == now) return;  // another source still holds it, or it was already held

    const std::string& path = ControlPaths::path(control);
    if (now) {
        bool taken = false;
        // Iterate over a copy, since an operation may leave the list while it handles the press;
        // the check against the live list skips those already gone.
        auto ops = s.rebinds;
        for (auto* op : ops)
            if (contains(st().rebinds, op)) taken = InputDispatch::rebind(*op, path, v, st().now) || taken;
        if (taken) {
            // Remember that the press was taken, so the matching release is swallowed too and
            // actions never see a release without its press.
            s.consumed[size_t(control)] = 1;
            return;
        }
    } else if (s.consumed[size_t(control)]) {
        s.consumed[size_t(control)] = 0;
        return;
    }
    auto assets = s.assets;
    for (auto* a : assets) {
        for (auto& m : a->actionMaps()) {
            if (!contains(st().assets, a)) break;  // destroyed by a handler
            if (!m->enabled()) continue;
            for (auto& action : m->actions()) {
                // A handler may disable this map halfway through; its remaining actions then hear
                // nothing of this change.
                if (!m->enabled()) break;
                InputDispatch::control(*action, control, now, v, path);
            }
        }
    }
    ControlEvents::publish(ControlEvent{path, now, v});
}

// Stores the raw position, then turns it into direction presses. Moving x to 0.6 presses right
// with value 0.6, 0.4 keeps it held without a new report, and 0.3 releases it.
void deliverStick(int stick, float x, float y, int source) {
    auto& s = st();
    StickState* ss = nullptr;
    for (auto& e : s.sticks)
        if (e.source == source && e.stick == stick) ss = &e;
    if (!ss) {
        s.sticks.push_back({source, stick});
        ss = &s.sticks.back();
    }
    ss->x = x;
    ss->y = y;
    // The stick's directions act as buttons (menus navigate with them).
    const char* base = stick == 0 ? "<Gamepad>/leftStick/" : "<Gamepad>/rightStick/";
    struct Dir { const char* name; float v; } dirs[] = {{"left", -x}, {"right", x}, {"up", y}, {"down", -y}};
    for (auto& d : dirs) {
        ControlId c = ControlPaths::find(std::string(base) + d.name);
        auto& h = s.holders[size_t(c)];
        bool held = std::find(h.begin(), h.end(), source) != h.end();
        if (!held && d.v >= kStickPress) deliver(c, true, source, d.v);
        else if (held && d.v < kStickRelease) deliver(c, false, source, 0);
    }
}

void releaseNow(int source);

void flushQueue() {
    auto& s = st();
    // Handlers may queue more; those are delivered in this same pass.
    for (size_t i = 0; i < s.queue.size(); ++i) {
        // Copied, not referenced: a handler that queues more can make the vector reallocate.
        Queued q = s.queue[i];
        switch (q.kind) {
            case Queued::Control: deliver(q.control, q.pressed, q.source, q.value); break;
            // Deltas add up over the pass. Pixel y grows downwards and the axis upwards, hence the
            // minus: 30 pixels down gives -3.
            case Queued::Mouse: s.mouseX += q.x * kPointerScale; s.mouseY -= q.y * kPointerScale; break;
            case Queued::Touch: s.touchX += q.x * kPointerScale; s.touchY -= q.y * kPointerScale; break;
            case Queued::Stick: deliverStick(q.stick, q.x, q.y, q.source); break;
            case Queued::Release: releaseNow(q.source); break;
        }
    }
    s.queue.clear();
}

float deadZone(float v) {
    float a = std::fabs(v);
    if (a < kDeadZone) return 0;
    return std::copysign(std::min(1.f, (a - kDeadZone) / (1 - kDeadZone)), v);
}

// With several controllers, the one pushed furthest on this axis wins; they are not added up.
float stickAxis(int stick, bool y) {
    float best = 0;
    for (auto& e : st().sticks) {
        if (e.stick != stick) continue;
        float v = deadZone(y ? e.y : e.x);
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

// Two keys of the same direction count once, and opposite directions cancel to 0.
float keyAxis(const char* neg1, const char* neg2, const char* pos1, const char* pos2) {
    auto held = [](const char* p) { return Input::isPressed(ControlPaths::find(p)); };
    float v = 0;
    if (held(pos1) || held(pos2)) v += 1;
    if (held(neg1) || held(neg2)) v -= 1;
    return v;
}

// On a tie the first argument wins, which in getAxis() is the keyboard.
float larger(float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; }

}  // namespace

bool Input::queueControl(const std::string& path, bool pressed, int source, float value) {
    ControlId c = ControlPaths::find(path);
    if (c == kNoControl) return false;
    queueControl(c, pressed, source, value);
    return true;
}

// The id is not checked here; deliver() drops one that is out of range.
void Input::queueControl(ControlId control, bool pressed, int source, float value) {
    Queued q{Queued::Control};
    q.control = control;
    q.pressed = pressed;
    q.source = source;
    q.value = value;
    st().queue.push_back(q);
}

void Input::queueMouseDelta(float dx, float dy) {
    Queued q{Queued::Mouse};
    q.x = dx;
    q.y = dy;
    st().queue.push_back(q);
}

void Input::queueTouchDelta(float dx, float dy) {
    Queued q{Queued::Touch};
    q.x = dx;
    q.y = dy;
    st().queue.push_back(q);
}

void Input::queueStick(int stick, float x, float y, int source) {
    Queued q{Queued::Stick};
    q.stick = stick;
    q.x = x;
    q.y = y;
    q.source = source;
    st().queue.push_back(q);
}

void Input::update(double now) {
    auto& s = st();
    s.now = now;
    // Cleared before the flush, which fills them again, so each update starts its motion sums from
    // zero.
    s.mouseX = s.mouseY = s.touchX = s.touchY = 0;
    // Maps enabled since the last update report controls already held (only
    // for actions that ask for the initial-state check).
    auto assets = s.assets;
    for (auto* a : assets) {
        if (!contains(st().assets, a)) continue;
        for (auto& m : a->actionMaps()) {
            // Runs before the flush, so the initial check sees the controls as they were before
            // this frame's queued changes.
            if (!InputDispatch::takeInitialCheck(*m)) continue;
            for (auto& action : m->actions()) InputDispatch::initialState(*action);
        }
    }
    flushQueue();
    auto ops = s.rebinds;
    for (auto* op : ops)
        if (contains(st().rebinds, op)) InputDispatch::poll(*op, now);
}

void Input::deliverNow(ControlId control, bool pressed, int source, float value) {
    // Flushing first keeps the order: a key change already queued must not arrive after this later
    // one.
    flushQueue();
    deliver(control, pressed, source, value);
}

void Input::queueReleaseSource(int source) {
    Queued q{Queued::Release};
    q.source = source;
    st().queue.push_back(q);
}

const std::vector<InputActionAsset*>& Input::liveAssets() { return st().assets; }

namespace {
void releaseNow(int source) {
    auto& s = st();
    // Centring a stick releases its directions, as 0 is below the release point. This comes before
    // the erase because deliverStick() would otherwise add the entry again.
    for (auto& e : s.sticks)
        if (e.source == source) deliverStick(e.stick, 0, 0, source);
    s.sticks.erase(std::remove_if(s.sticks.begin(), s.sticks.end(), [&](auto& e) { return e.source == source; }),
                   s.sticks.end());
    for (ControlId c = 0; c < ControlId(s.holders.size()); ++c) {
        auto& h = s.holders[size_t(c)];
        if (std::find(h.begin(), h.end(), source) != h.end()) deliver(c, false, source, 0);
    }
}
}  // namespace

// Drops holds and queued changes without reporting releases. Registered assets, rebinding
// operations and the capture queries stay in place.
void Input::reset() {
    auto& s = st();
    s.queue.clear();
    s.resetControls();
    s.sticks.clear();
    s.mouseX = s.mouseY = s.touchX = s.touchY = 0;
    s.now = 0;
}

double Input::now() { return st().now; }

bool Input::isPressed(ControlId control) {
    auto& s = st();
    return control >= 0 && size_t(control) < s.holders.size() && !s.holders[size_t(control)].empty();
}

bool Input::isPressed(const std::string& path) { return isPressed(ControlPaths::find(path)); }

float Input::value(ControlId control) {
    auto& s = st();
    return control >= 0 && size_t(control) < s.values.size() ? s.values[size_t(control)] : 0.f;
}

float Input::getAxis(const std::string& name) {
    auto& s = st();
    if (name == "Mouse X") return s.mouseX;
    if (name == "Mouse Y") return s.mouseY;
    if (name == "Touch X") return s.touchX;
    if (name == "Touch Y") return s.touchY;
    if (name == "Horizontal")
        return larger(keyAxis("<Keyboard>/leftArrow", "<Keyboard>/a", "<Keyboard>/rightArrow", "<Keyboard>/d"),
                      stickAxis(0, false));
    if (name == "Vertical")
        return larger(keyAxis("<Keyboard>/downArrow", "<Keyboard>/s", "<Keyboard>/upArrow", "<Keyboard>/w"),
                      stickAxis(0, true));
    if (name == "RightStick X") return stickAxis(1, false);
    if (name == "RightStick Y") return stickAxis(1, true);
    // The set remembers names already reported, so polling a misspelt axis each frame logs one
    // error.
    if (s.unknownAxes.insert(name).second) Log::error("input: no axis named '" + name + "'");
    return 0;
}

void Input::setKeyboardCaptured(std::function<bool()> query) { st().keyboardCaptured = std::move(query); }
void Input::setMouseCaptured(std::function<bool(const std::string&)> query) {
    st().mouseCaptured = std::move(query);
}

// Remembers the state it joined, so unregistering finds the right list even when another world is
// current.
void Input::registerAsset(InputActionAsset* a) {
    a->input_ = &st();
    a->input_->assets.push_back(a);
}

void Input::unregisterAsset(InputActionAsset* a) {
    InputState* s = a->input_;
    // Null when the world's input state was destroyed first and cleared this pointer, or when the
    // asset was never registered.
    if (!s) return;
    a->input_ = nullptr;
    std::erase(s->assets, a);
    // A rebinding of a destroyed action must never touch it again.
    auto ops = s->rebinds;
    for (auto* op : ops)
        if (op->action() && &op->action()->actionMap().asset() == a) op->dispose();
}

void Input::registerRebinding(RebindingOperation* r) {
    // An operation stays with the world it first registered in until it is unregistered;
    // registering again adds no duplicate.
    if (!r->input_) r->input_ = &st();
    if (!contains(r->input_->rebinds, r)) r->input_->rebinds.push_back(r);
}

void Input::unregisterRebinding(RebindingOperation* r) {
    if (!r->input_) return;
    std::erase(r->input_->rebinds, r);
    r->input_ = nullptr;
}

}  // namespace tp
